// An enemy's steering: the flat direction to its target, zero once within distanceStop.
#pragma once

#include <glm/vec3.hpp>

#include "core/IInput.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

class EnemyInput : public engine::Component, public IInput {
 public:
  float distanceStop = 0.1f;
  engine::Ref<engine::SceneObject> target;
  glm::vec3 direction{0.0f};  // in the enemy's own frame

  float Horizontal() const override { return direction.x; }
  float Vertical() const override { return direction.z; }
  void SetTarget(engine::SceneObject* newTarget) { target = newTarget; }

 protected:
  void OnPhysicsStep() override;
};
