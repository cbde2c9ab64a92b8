// Reads an on-screen joystick as a unit's steering input.
#pragma once

#include "core/IInput.h"
#include "engine/controls/Joystick.h"
#include "engine/scene/Tracked.h"

class JoystickInput : public IInput {
 public:
  explicit JoystickInput(engine::Joystick* joystick = nullptr) : joystick_(joystick) {}
  /// Zero while there is no joystick (or it is gone).
  float Horizontal() const override { return joystick_ ? joystick_->Horizontal() : 0.0f; }
  float Vertical() const override { return joystick_ ? joystick_->Vertical() : 0.0f; }
  engine::Joystick* Source() const { return joystick_.Get(); }

  /// The first active joystick of this kind in the active scene, or nullptr.
  static engine::Joystick* FindInScene(engine::Joystick::Kind kind);

 private:
  engine::Ref<engine::Joystick> joystick_;
};
