#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <glm/common.hpp>

#include "engine/physics/BulletMath.h"
#include "engine/physics/ColliderShape.h"

namespace engine {

void BoxCollider::SetSize(const glm::vec3& size) {
  if (size_ == size) return;
  size_ = size;
  ShapeChanged();
}

std::unique_ptr<ColliderShape> BoxCollider::CreateShape(const glm::vec3& scale) const {
  const glm::vec3 half = glm::abs(size_ * scale) * 0.5f;
  auto box = std::make_unique<btBoxShape>(bt::ToBt(half));
  // The margin lives inside the box; thin boxes need a thinner one.
  const float thinnest = std::min({half.x, half.y, half.z});
  if (thinnest < box->getMargin()) box->setMargin(thinnest * 0.5f);
  auto out = std::make_unique<ColliderShape>();
  out->shape = std::move(box);
  return out;
}

}  // namespace engine
