// Holds the mesh an object shows (and that its renderer and mesh collider read).
#pragma once

#include <memory>
#include <utility>

#include "engine/scene/Component.h"
#include "engine/visual/Mesh.h"

namespace engine {

class MeshFilter : public Component {
 public:
  /// Makes the parts of a mesh only drawing reads (normals, texture coordinates) from the rest.
  using Finish = void (*)(const void* owner, Mesh& mesh);

  /// The mesh, or nullptr when the object has none; what was left for first use is made first, so
  /// it reads as if made at once.
  const std::shared_ptr<Mesh>& GetMesh() const {
    if (finish_) FinishNow();
    return mesh_;
  }
  /// The mesh as it stands, for its shape and bounds: normals and texture coordinates left for
  /// first use may be missing or out of date (a mesh left whole for first use is made first).
  const std::shared_ptr<Mesh>& Shape() const {
    if (finish_ && finishShapeToo_) FinishNow();
    return mesh_;
  }
  /// The mesh held, as it stands: makes nothing left for first use.
  const Mesh* Held() const { return mesh_.get(); }
  void SetMesh(std::shared_ptr<Mesh> mesh) {
    finish_ = nullptr;
    mesh_ = std::move(mesh);
  }
  /// Leaves the mesh's drawing parts to `finish(owner, mesh)` at the next GetMesh (headless runs
  /// never ask). The owner outlives the filter, or lives on its object and calls CancelFinish
  /// before it goes.
  /// With `shapeToo` the whole mesh is left (nothing of it made yet): Shape() makes it as well.
  void FinishOnFirstUse(Finish finish, const void* owner, bool shapeToo = false) {
    finish_ = finish;
    owner_ = owner;
    finishShapeToo_ = shapeToo;
  }
  void CancelFinish() { finish_ = nullptr; }
  bool FinishPending() const { return finish_ != nullptr; }

 private:
  void FinishNow() const {
    const Finish finish = std::exchange(finish_, nullptr);
    if (mesh_) finish(owner_, *mesh_);
  }

  std::shared_ptr<Mesh> mesh_;
  mutable Finish finish_ = nullptr;
  const void* owner_ = nullptr;
  bool finishShapeToo_ = false;
};

}  // namespace engine
