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

class MeshFilter;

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

  /// Like Build(), but only the mesh's bounds are made now: the rest is made the first time a
  /// filter it was shown on with ShowOn is asked for it (headless runs never ask). The builder
  /// keeps the parts for that, so it takes no more and must outlive those filters.
  std::shared_ptr<Mesh> BuildOnFirstUse();
  /// Puts `mesh` on `filter`; the mesh of BuildOnFirstUse is made there when first asked for.
  void ShowOn(MeshFilter& filter, std::shared_ptr<Mesh> mesh) const;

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
  void Fill(Mesh& out) const;
  static void FinishDeferred(const void* owner, Mesh& mesh);

  std::vector<Part> parts_;
  const Mesh* deferred_ = nullptr;  // the mesh BuildOnFirstUse left to make
  mutable bool filled_ = false;
};

}  // namespace engine
