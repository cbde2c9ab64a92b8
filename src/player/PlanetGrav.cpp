/*
 * Each call adds one radial force and one turn to a body; its mass and distance play no part in
 * the force.
 */
#include "player/PlanetGrav.h"

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"

void PlanetGrav::Attract(engine::Rigidbody& body) {
  glm::vec3 offset = body.Position() - GetTransform().Position();
  if (glm::dot(offset, offset) <= 0.0f) return;  // at the centre there is no up
  const glm::vec3 n = glm::normalize(offset);
  body.AddForce(n * gravity);
  const glm::quat rotation = body.Rotation();
  const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
  // Multiplying from the left applies the turn in world space, after the body's present rotation.
  body.MoveRotation(glm::normalize(engine::math::FromToRotation(up, n) * rotation));
}
