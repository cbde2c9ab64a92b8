#include "combat/EnemyInput.h"

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"

void EnemyInput::OnPhysicsStep() {
  engine::SceneObject* goal = target.Get();
  if (!goal) {
    direction = glm::vec3(0.0f);
    return;
  }
  // Flatten onto the enemy's own ground plane, so the steering holds anywhere on the planet
  // (at the top of the planet this is the world's horizontal plane).
  const engine::Transform& self = GetTransform();
  glm::vec3 d = engine::math::ProjectOnPlane(goal->GetTransform().Position() - self.Position(), self.Up());
  if (glm::length(d) > distanceStop) {
    glm::vec3 local = self.InverseTransformDirection(glm::normalize(d));
    local.y = 0.0f;
    direction = glm::length(local) > 0.0f ? glm::normalize(local) : glm::vec3(0.0f);
  } else {
    direction = glm::vec3(0.0f);
  }
}
