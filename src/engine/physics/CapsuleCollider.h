// A capsule collider: a cylinder with hemispherical ends along one local axis.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  /// Full height end to end, caps included; never less than the diameter.
  float Height() const { return height_; }
  void SetHeight(float height);
  /// Long axis: 0 x, 1 y, 2 z.
  int Direction() const { return direction_; }
  void SetDirection(int axis);

  ColliderKind Kind() const override { return ColliderKind::Capsule; }

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
