// A sphere collider around its centre.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  /// Local radius; the largest axis of the object's scale applies.
  float Radius() const { return radius_; }
  void SetRadius(float radius);

  std::unique_ptr<ColliderShape> CreateShape(const glm::vec3& scale) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
