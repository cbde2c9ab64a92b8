// A triangle-mesh collider for static or kinematic objects (the planet's tiles), or the solid
// convex hull of given points standing in for the mesh.
#pragma once

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/physics/Collider.h"

namespace engine {

class Mesh;

/// The outward faces (unit normal, offset along it) of the convex hull of `points`, each through
/// the farthest corner; empty for fewer than four points or a flat set.
std::vector<glm::vec4> ConvexHullFaces(const std::vector<glm::vec3>& points);

class MeshCollider : public Collider {
 public:
  /// Takes the mesh's current triangles; call again after editing the mesh to rebuild.
  void SetMesh(std::shared_ptr<const Mesh> mesh);
  std::shared_ptr<const Mesh> GetMesh() const { return mesh_; }
  /// Collides as the solid convex hull of `points` (local space) instead of the mesh's triangles:
  /// one shape for a moving body to meet instead of each triangle near it. Empty: the triangles.
  void SetSolidHull(std::vector<glm::vec3> points);
  const std::vector<glm::vec3>& SolidHull() const { return hull_; }
  /// The solid hull's outward faces in its own space (unit normal, offset along it), worked out
  /// on first use and kept until the hull changes. Empty without a hull.
  const std::vector<glm::vec4>& SolidHullFaces() const;

  ColliderKind Kind() const override { return ColliderKind::Mesh; }
  bool IsConcave() const override { return hull_.empty(); }

 private:
  std::shared_ptr<const Mesh> mesh_;
  std::vector<glm::vec3> hull_;
  mutable std::vector<glm::vec4> faces_;
  mutable bool facesMade_ = false;
};

}  // namespace engine
