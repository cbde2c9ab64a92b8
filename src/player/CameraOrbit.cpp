/*
 * Turns the view's axes into yaw, pitch and distance each frame and writes the resulting offset to
 * the virtual camera. Orbit and Zoom both end in Clamp, which keeps the values within their
 * limits. The same yaw also serves the walk: the movement component gets input_, which rotates
 * stick readings by it while steerWithView is on.
 */
#include "player/CameraOrbit.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/controls/CameraAxes.h"
#include "engine/time/Time.h"
#include "engine/visual/Camera.h"
#include "player/UnitMovementAsTransformVelocity.h"
#include "player/VirtualCameraController.h"

void CameraOrbit::Orbit(float yawDegrees, float pitchDegrees) {
  // Wraps to -180..180, so 170 + 20 becomes -170 and yaw cannot grow without bound.
  yaw = std::remainder(yaw + yawDegrees, 360.0f);
  pitch += pitchDegrees;
  Clamp();
}

void CameraOrbit::Zoom(float factor) {
  if (std::isfinite(factor) && factor > 0.0f) distance *= factor;
  Clamp();
}

void CameraOrbit::Clamp() {
  // These tests come first because std::clamp lets NaN through.
  if (!std::isfinite(yaw)) yaw = 0.0f;
  if (!std::isfinite(pitch)) pitch = minPitch;
  if (!std::isfinite(distance)) distance = maxDistance;
  pitch = std::clamp(pitch, minPitch, maxPitch);
  distance = std::clamp(distance, minDistance, maxDistance);
}

glm::vec3 CameraOrbit::Offset() const {
  const float y = glm::radians(yaw), p = glm::radians(pitch);
  // Yaw 0 sits behind the character (its -z); positive yaw swings the camera to its right (+x).
  return distance * glm::vec3(std::sin(y) * std::cos(p), std::sin(p), -std::cos(y) * std::cos(p));
}

glm::vec2 CameraOrbit::ToCharacterFrame(const glm::vec2& stick) const {
  if (!steerWithView) return stick;
  // The view's forward on the ground is -Offset flattened: (-sin, -cos) turned to face the
  // character; with yaw 0 the frames agree.
  const float y = glm::radians(yaw);
  // At yaw 90 the camera is on the character's right, so stick up (0, 1) becomes (-1, 0), away
  // from it.
  const glm::vec2 forward(-std::sin(y), std::cos(y));
  const glm::vec2 right(std::cos(y), std::sin(y));
  return stick.x * right + stick.y * forward;
}

glm::vec2 CameraOrbit::ViewInput::Read() const {
  return orbit_.ToCharacterFrame({JoystickInput::Horizontal(), JoystickInput::Vertical()});
}

void CameraOrbit::OnStart() {
  camera_ = GetComponent<VirtualCameraController>();
  input_.Attach(JoystickInput::FindInScene(engine::Joystick::Kind::Floating));
  if (auto* movement = GetComponent<UnitMovementAsTransformVelocity>()) movement->InitInput(&input_);
  Clamp();
  Apply();
}

void CameraOrbit::OnFrame() {
  namespace axes = engine::camera_axes;
  const float dt = engine::Time::DeltaTime();
  // Rates are per second and need dt; a drag is already a distance covered, so it does not.
  const float yawTurn = axes::Get(axes::kYawRate) * yawSpeed * dt +
                        axes::Get(axes::kYawDrag) * dragDegreesPerPixel;
  // Dragging up (negative y on the screen) lifts the camera.
  const float pitchTurn = axes::Get(axes::kPitchRate) * pitchSpeed * dt -
                          axes::Get(axes::kPitchDrag) * dragDegreesPerPixel;
  if (yawTurn != 0.0f || pitchTurn != 0.0f) Orbit(yawTurn, pitchTurn);
  const float zoomRate = axes::Get(axes::kZoomRate);
  const float wheel = axes::Get(axes::kWheel);
  // The exponential keeps zoom independent of frame rate: two half-length frames multiply to the
  // same factor as one whole frame.
  if (zoomRate != 0.0f) Zoom(std::exp(-zoomRate * zoomSpeed * dt));
  // One notch multiplies by 0.85 and the reverse notch divides by it, so they cancel within the
  // limits.
  if (wheel != 0.0f) Zoom(std::pow(wheelStep, std::clamp(wheel, -10.0f, 10.0f)));
  Apply();
}

void CameraOrbit::Apply() {
  VirtualCameraController* controller = camera_.Get();
  if (engine::VirtualCamera* view = controller ? controller->VirtualCamera() : nullptr) view->followOffset = Offset();
}
