// Builds simple meshes (box, spheres, capsule, cylinder, cone) for models made of primitive parts.
#pragma once

#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/visual/Color.h"
#include "engine/visual/Mesh.h"

namespace engine {

class SceneObject;

/// Every mesh is centred on the origin, has outward normals and the engine's winding (clockwise
/// corners face the viewer). Meshes are new each call; share one between objects freely.
class Primitives {
 public:
  /// A box of the given full size, flat faces.
  static std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.0f));
  /// A smooth sphere of `segments` around and `rings` from pole to pole.
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  /// A faceted sphere: an icosahedron split `subdivisions` times (20 * 4^n flat triangles).
  static std::shared_ptr<Mesh> Icosphere(float radius = 0.5f, int subdivisions = 1);
  /// A capsule along y; `height` is the whole length, caps included (at least 2 * radius).
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 16, int rings = 8);
  /// A closed cylinder along y, from -height/2 to +height/2.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 16);
  /// A cone along y: base at -height/2, tip at +height/2. A top radius above zero gives a frustum.
  static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 16, float topRadius = 0.0f);

  /// Adds a child of `parent` that shows `mesh` in `color` at the given local placement; returns it.
  static SceneObject* AddPart(SceneObject& parent, std::string name, std::shared_ptr<Mesh> mesh, const Color& color,
                              const glm::vec3& localPosition = glm::vec3(0.0f),
                              const glm::vec3& localScale = glm::vec3(1.0f),
                              const glm::quat& localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
};

}  // namespace engine
