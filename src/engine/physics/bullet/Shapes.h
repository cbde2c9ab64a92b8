// The physics library's shapes of our colliders (backend header).
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/physics/bullet/ColliderShape.h"

namespace engine {

class Collider;
class MeshCollider;

/// The collider's shape at this world scale; empty (no shape) for a mesh without triangles.
std::unique_ptr<ColliderShape> CreateShape(const Collider& collider, const glm::vec3& scale);
/// The convex hull of a mesh's points, for a mesh on a dynamic body.
std::unique_ptr<ColliderShape> CreateHullShape(const MeshCollider& collider, const glm::vec3& scale);

}  // namespace engine
