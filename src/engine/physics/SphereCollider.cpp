#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "engine/physics/ColliderShape.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

std::unique_ptr<ColliderShape> SphereCollider::CreateShape(const glm::vec3& scale) const {
  const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  auto out = std::make_unique<ColliderShape>();
  out->shape = std::make_unique<btSphereShape>(std::abs(radius_) * s);
  return out;
}

}  // namespace engine
