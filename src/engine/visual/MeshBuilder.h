// Joins coloured, placed copies of simple shapes into one faceted mesh with vertex colours: a
// low-poly model that is drawn (and merged with its neighbours) as a single mesh.
#pragma once

#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/visual/Color.h"
#include "engine/visual/Mesh.h"

namespace engine {

class MeshBuilder {
 public:
  /// Adds `shape` (any mesh, e.g. from Primitives) moved by `placement`, every face flat-shaded in
  /// `color`. A mirroring placement keeps the faces turned outwards. The shape is read when Build()
  /// runs, so it must live until then.
  MeshBuilder& Add(const Mesh& shape, const Color& color, const glm::mat4& placement);
  /// The same at a position with a size and a turn (applied as scale, then turn, then move).
  MeshBuilder& Add(const Mesh& shape, const Color& color, const glm::vec3& position, const glm::vec3& size,
                   const glm::quat& turn = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  /// Nothing added since the last Build().
  bool Empty() const { return parts_.empty(); }
  /// The mesh of everything added (bounds and normals set); the builder starts again empty.
  std::shared_ptr<Mesh> Build();

  /// The same into `mesh`, replacing its arrays and bounds (a mesh made when first asked for).
  void BuildInto(Mesh& mesh);

  /// A turn of `degrees` about `axis`.
  static glm::quat Turn(float degrees, const glm::vec3& axis);

 private:
  // Parts are kept until Build(), which knows every size and fills the mesh's arrays in one go
  // instead of growing them part by part.
  struct Part {
    const Mesh* shape;
    Color color;
    glm::mat4 placement;
  };
  std::vector<Part> parts_;
};

}  // namespace engine
