/*
 * Stores a box's edge lengths and reports real changes through ShapeChanged.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

void BoxCollider::SetSize(const glm::vec3& size) {
  if (size_ == size) return;
  size_ = size;
  ShapeChanged();
}

}  // namespace engine
