// A box collider: an axis-aligned box in its object's local space.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  /// Full edge lengths in local units.
  glm::vec3 Size() const { return size_; }
  void SetSize(const glm::vec3& size);

  ColliderKind Kind() const override { return ColliderKind::Box; }

 private:
  glm::vec3 size_{1.0f};
};

}  // namespace engine
