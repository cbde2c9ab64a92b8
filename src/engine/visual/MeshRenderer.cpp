/*
 * Turns the object's transform, mesh and material into a draw matrix, a world box and a colour. A
 * material stays shared until OwnMaterial, or SetColor through it, swaps in a private copy;
 * assigning a shared one again ends that ownership. Activation joins the scene's registry and
 * deactivation leaves it, both with the same add-order record.
 */
#include "engine/visual/MeshRenderer.h"

#include <cmath>
#include <utility>

#include <glm/mat4x4.hpp>

#include "engine/events/Registry.h"
#include "engine/visual/MeshFilter.h"

namespace engine {

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  ownsMaterial_ = false;
}

const std::shared_ptr<Material>& MeshRenderer::OwnMaterial() {
  if (!ownsMaterial_) {
    // Without any material a default one is made, so SetColor can use the result unchecked.
    material_ = material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
    ownsMaterial_ = true;
  }
  return material_;
}

glm::mat4 MeshRenderer::DrawMatrix() const {
  glm::mat4 m = GetTransform().LocalToWorldMatrix();
  // Only the three axis columns are scaled; the fourth holds the position, so the mesh grows or
  // shrinks about the object's origin.
  if (drawScale_ != 1.0f)
    for (int c = 0; c < 3; ++c) m[c] *= drawScale_;
  return m;
}

Bounds MeshRenderer::WorldBounds() const {
  const Transform& t = GetTransform();
  auto* filter = GetComponent<MeshFilter>();
  // Bounds need no drawing data: asking for them leaves what is made on first use unmade.
  if (!filter || !filter->Shape()) return {t.Position(), glm::vec3(0.0f)};
  const Bounds& local = filter->Shape()->bounds;
  // The plain world matrix: the draw scale does not change this box.
  const glm::mat4 m = t.LocalToWorldMatrix();
  Bounds world;
  world.center = glm::vec3(m * glm::vec4(local.center, 1.0f));
  // A box turned by a linear map spans |M| * extents along each world axis.
  for (int row = 0; row < 3; ++row) {
    // Half-sizes of 1 and 1, turned 45 degrees in their plane, span 0.707 + 0.707 = 1.414; without
    // the absolute values opposite signs would cancel.
    world.extents[row] = std::fabs(m[0][row]) * local.extents.x + std::fabs(m[1][row]) * local.extents.y +
                         std::fabs(m[2][row]) * local.extents.z;
  }
  return world;
}

Color MeshRenderer::GetColor() const { return material_ ? material_->GetColor() : Color::White(); }

void MeshRenderer::SetColor(const Color& color) { OwnMaterial()->SetColor(color); }

void MeshRenderer::OnActivated() { Registry<MeshRenderer>::Of(GetScene()).Join(this, addOrder_); }

void MeshRenderer::OnDeactivated() { Registry<MeshRenderer>::Of(GetScene()).Leave(this, addOrder_); }

}  // namespace engine
