#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include "engine/physics/ColliderShape.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (height_ == height) return;
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  axis = std::clamp(axis, 0, 2);
  if (direction_ == axis) return;
  direction_ = axis;
  ShapeChanged();
}

std::unique_ptr<ColliderShape> CapsuleCollider::CreateShape(const glm::vec3& scale) const {
  const glm::vec3 s(std::abs(scale.x), std::abs(scale.y), std::abs(scale.z));
  const float along = s[direction_];
  const float across = std::max(s[(direction_ + 1) % 3], s[(direction_ + 2) % 3]);
  const float radius = std::abs(radius_) * across;
  const float cylinder = std::max(0.0f, std::abs(height_) * along - 2.0f * radius);
  auto out = std::make_unique<ColliderShape>();
  switch (direction_) {
    case 0: out->shape = std::make_unique<btCapsuleShapeX>(radius, cylinder); break;
    case 2: out->shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder); break;
    default: out->shape = std::make_unique<btCapsuleShape>(radius, cylinder); break;
  }
  return out;
}

}  // namespace engine
