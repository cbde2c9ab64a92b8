// A camera that sits at a target point and looks at the player, after all other frame work.
#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

class FollowTargetCamera : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> player;
  engine::Ref<engine::SceneObject> target;
  glm::vec3 offset{0.0f};

 protected:
  void OnAfterFrame() override;
};
