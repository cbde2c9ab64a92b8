// A player's thumb on the character's joystick, for tests that play levels.
#pragma once

#include <glm/geometric.hpp>

#include "engine/controls/Joystick.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Transform.h"

/// Pushes a joystick toward points on the planet, in the character's own frame, as a player's
/// thumb would.
class Stick {
 public:
  Stick(engine::Joystick& stick, const engine::Transform& body) : stick_(stick), body_(body) {}

  /// Tilts the stick toward `goal` (seen from where the character stands now).
  void Toward(const glm::vec3& goal) {
    glm::vec3 local =
        body_.InverseTransformDirection(engine::math::ProjectOnPlane(goal - body_.Position(), body_.Up()));
    local.y = 0.0f;
    if (glm::length(local) < 1e-4f) return stick_.Release();
    local = glm::normalize(local);
    stick_.SetAxes(local.x, local.z);
  }
  void Release() { stick_.Release(); }

 private:
  engine::Joystick& stick_;
  const engine::Transform& body_;
};
