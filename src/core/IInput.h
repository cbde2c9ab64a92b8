// Two steering axes in -1..1: the on-screen joystick or an enemy's steering.
#pragma once

class IInput {
 public:
  virtual ~IInput() = default;
  /// Sideways steering, -1 (left) to 1 (right).
  virtual float Horizontal() const = 0;
  /// Forward steering, -1 (back) to 1 (forward).
  virtual float Vertical() const = 0;
};
