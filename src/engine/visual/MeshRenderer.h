// Shows the object's mesh with a material; headless, it only keeps the material and answers bounds.
#pragma once

#include <memory>

#include <glm/mat4x4.hpp>

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"
#include "engine/visual/Color.h"
#include "engine/visual/Material.h"
#include "engine/visual/Mesh.h"

namespace engine {

class MeshRenderer : public Component, public Colored {
 public:
  /// The material as assigned (possibly shared with other renderers); nullptr when none.
  const std::shared_ptr<Material>& SharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  /// This renderer's own material: the first call replaces a shared one by a private copy.
  const std::shared_ptr<Material>& OwnMaterial();

  /// World-space box around the mesh of the object's MeshFilter (a point at the object without one).
  Bounds WorldBounds() const;

  /// The mesh is drawn scaled by this about the object's origin; the transform, the children and
  /// the colliders are left alone (a pop-in that moves nothing standing on the object).
  float DrawScale() const { return drawScale_; }
  void SetDrawScale(float scale) { drawScale_ = scale; }
  /// The object's world matrix with the draw scale applied.
  glm::mat4 DrawMatrix() const;

  /// Main colour of the material (white without one).
  Color GetColor() const override;
  /// Sets the colour of this renderer's own material, leaving shared ones untouched.
  void SetColor(const Color& color) override;

  /// Extra see-through factor the renderer applies on top of the colour's alpha (1 = as the
  /// material says). For fading what stands in the way of the view without touching materials.
  float Fade() const { return fade_; }
  void SetFade(float fade) { fade_ = fade < 0.0f ? 0.0f : fade > 1.0f ? 1.0f : fade; }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  AddOrder addOrder_;
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = false;
  float fade_ = 1.0f;
  float drawScale_ = 1.0f;
};

}  // namespace engine
