// An alternative joystick walk: the character stays on the world's y axis and the planet turns
// under it; higher tiles ahead block the turn unless they are a small step.
#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/Animator.h"
#include "engine/controls/Joystick.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "player/LazyCamera.h"

class PlayerMovementAsRotationPlanet : public engine::Component {
 public:
  float speed = 0.014285714f;  // degrees the planet turns per physics step
  float stepSizeHeight = 0.2f;
  engine::Ref<engine::SceneObject> pointRay;
  float stepMaxDistance = 0.1f;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::SceneObject> planet;
  engine::Ref<engine::Joystick> joystick;  // the fixed on-screen joystick
  engine::Ref<LazyCamera> lazyCamera;
  glm::quat lastLookRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint32_t maskTiles = 0;

  /// True when the way ahead is free or a small step (then `moveUp` is the lift); false when blocked.
  bool GetMoveUp(float maxSizeHeight, glm::vec3& moveUp) const;
  float GetCurrentHeightTile() const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnPhysicsStep() override;
};
