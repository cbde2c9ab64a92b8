// Two steering axes in -1..1: the on-screen joystick or an enemy's steering.
#pragma once

class IInput {
 public:
  virtual ~IInput() = default;
  virtual float Horizontal() const = 0;
  virtual float Vertical() const = 0;
};
