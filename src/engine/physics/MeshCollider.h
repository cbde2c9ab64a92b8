// A triangle-mesh collider for static or kinematic objects (the planet's tiles).
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class Mesh;

class MeshCollider : public Collider {
 public:
  /// Takes the mesh's current triangles; call again after editing the mesh to rebuild.
  void SetMesh(std::shared_ptr<const Mesh> mesh);
  std::shared_ptr<const Mesh> GetMesh() const { return mesh_; }

  /// Empty (no shape) without a mesh or without triangles.
  std::unique_ptr<ColliderShape> CreateShape(const glm::vec3& scale) const override;
  bool IsConcave() const override { return true; }
  /// The convex hull of the mesh's points, for a mesh on a dynamic body (engine use).
  std::unique_ptr<ColliderShape> CreateHullShape(const glm::vec3& scale) const;

 private:
  std::shared_ptr<const Mesh> mesh_;
};

}  // namespace engine
