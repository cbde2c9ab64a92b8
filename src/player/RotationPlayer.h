// Turns an object toward the joystick's direction while standing it upright on a planet at the origin.
#pragma once

#include "engine/controls/Joystick.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

class RotationPlayer : public engine::Component {
 public:
  engine::Ref<engine::Joystick> joystick;

 protected:
  void OnFrame() override;
};
