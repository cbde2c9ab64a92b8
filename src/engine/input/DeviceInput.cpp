// Merges the movement sources (pointer stick, keys, gamepad) into the two joystick axes.
#include "engine/input/DeviceInput.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace engine {

void DeviceInput::ReleaseAll() {
  for (bool& k : keys_) k = false;
  for (bool& k : cameraKeys_) k = false;
  pad_ = glm::vec2(0.0f);
  padRight_ = glm::vec2(0.0f);
  drag_ = glm::vec2(0.0f);
  wheel_ = 0.0f;
  // The radius is the one pointer setting that survives the reset; everything else returns to its
  // defaults.
  const float radius = pointer.radius;
  pointer = PointerJoystick();
  pointer.radius = radius;
}

glm::vec2 DeviceInput::Axes() const {
  if (pointer.Held()) return pointer.Axes();
  // Opposite keys cancel out, so Left and Right together count as no key and the gamepad is read
  // instead.
  glm::vec2 keys(static_cast<float>(keys_[Right]) - static_cast<float>(keys_[Left]),
                 static_cast<float>(keys_[Up]) - static_cast<float>(keys_[Down]));
  // Keeps diagonals no faster than straight moves: Up and Right give (1, 1), which becomes about
  // (0.71, 0.71).
  if (keys.x != 0.0f || keys.y != 0.0f) return glm::normalize(keys);
  const float len = glm::length(pad_);
  if (len <= padDeadZone) return glm::vec2(0.0f);
  return len > 1.0f ? pad_ / len : pad_;
}

DeviceInput::CameraSteer DeviceInput::TakeCameraSteer() {
  CameraSteer s;
  const float keyYaw = static_cast<float>(cameraKeys_[OrbitRight]) - static_cast<float>(cameraKeys_[OrbitLeft]);
  const float keyZoom = static_cast<float>(cameraKeys_[ZoomIn]) - static_cast<float>(cameraKeys_[ZoomOut]);
  const bool stickMoved = glm::length(padRight_) > padDeadZone;
  // As in Axes, a key beats the stick, and both orbit keys together leave yaw to the stick.
  s.yawRate = keyYaw != 0.0f ? keyYaw : stickMoved ? glm::clamp(padRight_.x, -1.0f, 1.0f) : 0.0f;
  s.pitchRate = stickMoved ? glm::clamp(padRight_.y, -1.0f, 1.0f) : 0.0f;
  s.zoomRate = keyZoom;
  s.drag = drag_;
  s.wheel = wheel_;
  // Drag and wheel are amounts, not held states, so a second call before new input returns 0 for
  // them; the rates persist.
  drag_ = glm::vec2(0.0f);
  wheel_ = 0.0f;
  return s;
}

}  // namespace engine
