// Holds the mesh an object shows (and that its renderer and mesh collider read).
#pragma once

#include <memory>
#include <utility>

#include "engine/scene/Component.h"
#include "engine/visual/Mesh.h"

namespace engine {

class MeshFilter : public Component {
 public:
  /// The mesh, or nullptr when the object has none.
  const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
