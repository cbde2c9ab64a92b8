// Holds the y component of an object's rotation quaternion at its starting value.
#pragma once

#include "engine/scene/Component.h"

class RotationPlayerOnZero : public engine::Component {
 public:
  float initRotationY = 0.0f;

 protected:
  void OnStart() override;
  void OnFrame() override;
};
