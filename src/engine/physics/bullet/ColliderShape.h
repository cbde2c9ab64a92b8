// A collider's built physics shape with the triangle data it may point into (internal header).
#pragma once

#include <memory>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

namespace engine {

struct ColliderShape {
  std::unique_ptr<btTriangleMesh> triangles;  // declared first: outlives the shape that reads it
  std::unique_ptr<btCollisionShape> shape;
};

}  // namespace engine
