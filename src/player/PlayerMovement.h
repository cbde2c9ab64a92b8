// An alternative joystick walk: moves the character's transform a fixed distance per physics
// step, stepping onto slightly higher tiles.
#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/Animator.h"
#include "engine/controls/Joystick.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

class PlayerMovement : public engine::Component {
 public:
  float speed = 0.014285714f;  // distance per physics step
  float stepSizeHeight = 0.2f;
  engine::Ref<engine::SceneObject> pointRay;
  float stepMaxDistance = 0.1f;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::SceneObject> planet;
  engine::Ref<engine::Joystick> joystick;  // the fixed on-screen joystick
  glm::quat lastLookRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint32_t maskTiles = 0;

  /// The lift and push for stepping onto the tile ahead (zero when nothing is hit or it is too high).
  glm::vec3 GetMoveUp(float maxSizeHeight) const;
  float GetCurrentHeightTile() const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnPhysicsStep() override;
};
