/*
 * Runs the camera in one of three modes per frame: a turn to a new target, a swing over the
 * sphere, or free orbit and zoom. The two setters only record goals and raise a flag. OnFrame does
 * the moving and returns early, so a turn holds back a swing, and either one holds back user
 * input.
 */
#include "player/CameraController.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/controls/InputAxes.h"
#include "engine/math/MathUtil.h"
#include "engine/time/Time.h"
#include "engine/visual/Camera.h"

namespace {
constexpr float kMinOrthographicSize = 1.5f;
constexpr float kMinFieldOfView = 5.0f;
constexpr float kSwingDegreesPerSecond = 25.0f;
constexpr float kDegToRad = 0.017453292f;
}  // namespace

void CameraController::OnStart() {
  if (target) GetTransform().LookAt(target->GetTransform().Position());
  // Without this, setTarget with the starting target would begin a needless turn.
  prevTarget = target;
}

void CameraController::setTarget(engine::SceneObject* newTarget) {
  target = newTarget;
  // The old target survives only in prevTarget, since target was overwritten just above.
  if (target == prevTarget) return;
  engine::Transform& self = GetTransform();
  const glm::vec3 aim = target ? target->GetTransform().Position() - self.Position() : self.Forward();
  targetRot = engine::math::LookRotation(aim, self.Up());
  prevRot = self.Rotation();
  t = 0.0f;
  changingTarget = true;
}

void CameraController::moveToPointOnSphere(const glm::vec3& pos) {
  targetAngle = engine::math::Angle(GetTransform().Position(), pos);
  t = targetAngle * engine::Time::DeltaTime() / transitionSpeed;
  prevRot = GetTransform().Rotation();
  targetPos = pos;
  movingToPoint = true;
}

void CameraController::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  engine::Transform& self = GetTransform();
  const glm::quat q = engine::math::AngleAxis(degrees, axis);
  // One rotation turns both the offset and the orientation, so the pivot stays at the same place
  // in the view; normalizing stops rounding error from building up over many frames.
  self.SetPositionAndRotation(point + q * (self.Position() - point), glm::normalize(q * self.Rotation()));
}

void CameraController::OnFrame() {
  engine::Transform& self = GetTransform();
  engine::Camera* main = engine::Camera::Main();
  const float dt = engine::Time::DeltaTime();
  if (changingTarget) {
    // At transitionSpeed 2 the turn lasts half a second; the blend starts from the stored prevRot,
    // not the current rotation, so its pace stays even.
    t += dt * transitionSpeed;
    self.SetRotation(engine::math::Slerp(prevRot, targetRot, t));
    const float z = dt * transitionSpeed * 3.0f;
    const bool atOrigin = target && engine::math::SamePoint(target->GetTransform().Position(), glm::vec3(0.0f));
    if (main) {
      main->fieldOfView += atOrigin ? z : -z;
      main->orthographicSize += atOrigin ? z : -z;
      main->orthographicSize = std::clamp(main->orthographicSize, kMinOrthographicSize, maxZoomOut);
    }
    // Keeps the direction from the origin but sets the distance to 15; a camera exactly at the
    // origin has no direction to normalize.
    if (atOrigin && glm::length(self.Position()) > 0.0f) self.SetPosition(glm::normalize(self.Position()) * 15.0f);
    if (t >= 1.0f) {
      changingTarget = false;
      prevTarget = target;
    }
    return;
  }
  if (movingToPoint) {
    const float step = dt * transitionSpeed * kSwingDegreesPerSecond;
    // Both count in degrees: a 90 degree swing at speed 1 takes 90 / 25 = 3.6 seconds. Only
    // RotateTowards gets radians.
    targetAngle -= step;
    self.SetPosition(engine::math::RotateTowards(self.Position(), targetPos, step * kDegToRad, 0.0f));
    self.LookAt(glm::vec3(0.0f));
    if (targetAngle <= 0.0f) movingToPoint = false;
    return;
  }
  const float scroll = engine::InputAxes::GetAxis("Mouse ScrollWheel");
  if (main && scroll < 0.0f) {
    main->fieldOfView += 5.0f;
    main->orthographicSize += 1.0f;
  }
  if (main && scroll > 0.0f) {
    main->fieldOfView -= 2.5f;
    main->orthographicSize -= 1.0f;
    main->orthographicSize = std::max(main->orthographicSize, kMinOrthographicSize);
    main->fieldOfView = std::max(main->fieldOfView, kMinFieldOfView);
  }
  const glm::vec3 pivot = target ? target->GetTransform().Position() : glm::vec3(0.0f);
  const float horizontal = engine::InputAxes::GetAxis("Horizontal");
  const float vertical = engine::InputAxes::GetAxis("Vertical");
  const float h = invertHoriz ? -rotateSpeed : rotateSpeed;
  if (horizontal > 0.0f) RotateAround(pivot, self.Up(), h);
  if (horizontal < 0.0f) RotateAround(pivot, self.Up(), -h);
  const float v = invertVertical ? rotateSpeed : -rotateSpeed;
  if (vertical > 0.0f) RotateAround(pivot, self.Right(), v);
  if (vertical < 0.0f) RotateAround(pivot, self.Right(), -v);
}
