// The floating joystick a mouse drag or a touch makes: it appears where the press lands.
#include "engine/input/PointerJoystick.h"

#include <glm/geometric.hpp>

namespace engine {

void PointerJoystick::Press(const glm::vec2& position, long long id) {
  if (held_) return;  // a second finger does not steal the stick
  held_ = true;
  id_ = id;
  origin_ = current_ = position;
}

void PointerJoystick::Move(const glm::vec2& position, long long id) {
  if (held_ && id == id_) current_ = position;
}

void PointerJoystick::Release(long long id) {
  if (held_ && id == id_) held_ = false;
}

glm::vec2 PointerJoystick::Axes() const {
  if (!held_ || radius <= 0.0f) return glm::vec2(0.0f);
  glm::vec2 d = (current_ - origin_) / radius;
  d.y = -d.y;  // screen y grows downwards
  const float len = glm::length(d);
  return len > 1.0f ? d / len : d;
}

}  // namespace engine
