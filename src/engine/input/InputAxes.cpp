// Merges the movement sources (pointer stick, keys, gamepad) into the two joystick axes.
#include "engine/input/InputAxes.h"

#include <glm/geometric.hpp>

namespace engine {

void InputAxes::ReleaseAll() {
  for (bool& k : keys_) k = false;
  pad_ = glm::vec2(0.0f);
  const float radius = pointer.radius;
  pointer = PointerJoystick();
  pointer.radius = radius;
}

glm::vec2 InputAxes::Axes() const {
  if (pointer.Held()) return pointer.Axes();
  glm::vec2 keys(static_cast<float>(keys_[Right]) - static_cast<float>(keys_[Left]),
                 static_cast<float>(keys_[Up]) - static_cast<float>(keys_[Down]));
  if (keys.x != 0.0f || keys.y != 0.0f) return glm::normalize(keys);
  const float len = glm::length(pad_);
  if (len <= padDeadZone) return glm::vec2(0.0f);
  return len > 1.0f ? pad_ / len : pad_;
}

}  // namespace engine
