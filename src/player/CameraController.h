// A free orbit camera around a target: scroll zooms, the axes orbit; it can turn to a new target
// or swing over the sphere to a point.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

class CameraController : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  float rotateSpeed = 1.0f;  // degrees per frame while an axis is held
  float transitionSpeed = 1.0f;
  bool invertHoriz = false;
  bool invertVertical = false;
  engine::Ref<engine::SceneObject> prevTarget;
  bool changingTarget = false;
  glm::quat targetRot{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat prevRot{1.0f, 0.0f, 0.0f, 0.0f};
  bool movingToPoint = false;
  glm::vec3 targetPos{0.0f};
  float t = 0.0f;
  float maxZoomOut = 5.0f;
  float targetAngle = 0.0f;

  /// Starts a turn toward a new target; the current target does nothing.
  void setTarget(engine::SceneObject* newTarget);
  /// Starts a swing around the origin toward the point.
  void moveToPointOnSphere(const glm::vec3& pos);

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
};
