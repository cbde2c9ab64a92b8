/*
 * Stores the starting quaternion y, not an angle, and each frame puts it beside the current w, x
 * and z.
 */
#include "player/RotationPlayerOnZero.h"

#include <glm/gtc/quaternion.hpp>

void RotationPlayerOnZero::OnStart() { initRotationY = GetTransform().Rotation().y; }

void RotationPlayerOnZero::OnFrame() {
  const glm::quat q = GetTransform().Rotation();
  // Renormalised: a transform only holds unit rotations.
  GetTransform().SetRotation(glm::normalize(glm::quat(q.w, q.x, initRotationY, q.z)));
}
