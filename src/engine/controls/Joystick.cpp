#include "engine/controls/Joystick.h"

#include <glm/geometric.hpp>

namespace engine {

glm::vec2 Joystick::Axes() const {
  return glm::length(raw_) < deadZone ? glm::vec2(0.0f) : raw_;
}

void Joystick::SetAxes(float horizontal, float vertical) {
  glm::vec2 v(horizontal, vertical);
  float len = glm::length(v);
  raw_ = len > 1.0f ? v / len : v;
}

}  // namespace engine
