// A sphere collider around its centre.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  /// Local radius; the largest axis of the object's scale applies.
  float Radius() const { return radius_; }
  void SetRadius(float radius);

  ColliderKind Kind() const override { return ColliderKind::Sphere; }

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
