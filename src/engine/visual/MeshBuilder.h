// Joins coloured, placed copies of simple shapes into one faceted mesh with vertex colours: a
// low-poly model that is drawn (and merged with its neighbours) as a single mesh.
#pragma once

#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/visual/Color.h"
#include "engine/visual/Mesh.h"

namespace engine {

class MeshBuilder {
 public:
  /// Adds `shape` (any mesh, e.g. from Primitives) moved by `placement`, every face flat-shaded in
  /// `color`. A mirroring placement keeps the faces turned outwards.
  MeshBuilder& Add(const Mesh& shape, const Color& color, const glm::mat4& placement);
  /// The same at a position with a size and a turn (applied as scale, then turn, then move).
  MeshBuilder& Add(const Mesh& shape, const Color& color, const glm::vec3& position, const glm::vec3& size,
                   const glm::quat& turn = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  bool Empty() const { return mesh_->vertices.empty(); }
  /// The mesh built so far (bounds and normals set); the builder starts again empty.
  std::shared_ptr<Mesh> Build();

  /// A turn of `degrees` about `axis`.
  static glm::quat Turn(float degrees, const glm::vec3& axis);

 private:
  std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
};

}  // namespace engine
