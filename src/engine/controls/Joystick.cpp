/*
 * Stores a stick offset limited to the unit circle and lists the stick in its scene's registry
 * while active.
 */
#include "engine/controls/Joystick.h"

#include <glm/geometric.hpp>

#include "engine/events/Registry.h"

namespace engine {

glm::vec2 Joystick::Axes() const {
  // The dead zone applies on reading only, so Held can be true while both axes read 0.
  return glm::length(raw_) < deadZone ? glm::vec2(0.0f) : raw_;
}

void Joystick::SetAxes(float horizontal, float vertical) {
  glm::vec2 v(horizontal, vertical);
  float len = glm::length(v);
  raw_ = len > 1.0f ? v / len : v;
}

void Joystick::OnActivated() { Registry<Joystick>::Of(GetScene()).Join(this, addOrder_); }

void Joystick::OnDeactivated() { Registry<Joystick>::Of(GetScene()).Leave(this, addOrder_); }

}  // namespace engine
