/*
 * Rebuilds the rotation each frame from a stick heading and a turn of the current up toward the
 * position's direction; a zero vector cannot be normalised, so its part becomes the identity.
 */
#include "player/RotationPlayer.h"

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"

void RotationPlayer::OnFrame() {
  engine::Transform& t = GetTransform();
  glm::vec3 d = joystick ? glm::vec3(joystick->Horizontal(), 0.0f, joystick->Vertical()) : glm::vec3(0.0f);
  const glm::quat q1 = glm::length(d) > 0.0f ? engine::math::LookRotation(glm::normalize(d)) : glm::quat(1, 0, 0, 0);
  const glm::vec3 p = t.Position();
  const glm::quat q2 =
      glm::length(p) > 0.0f ? engine::math::FromToRotation(t.Up(), glm::normalize(p)) : glm::quat(1, 0, 0, 0);
  t.SetRotation(glm::normalize(q2 * q1));
}
