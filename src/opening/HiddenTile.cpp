// A hex that stays deactivated until it is opened; opening pops it in, spawns its resources and
// plays a haptic. While closed, a raised cover stands in its place.
#include "opening/HiddenTile.h"

#include <cmath>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "core/Haptics.h"
#include "core/StateIdError.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Scene.h"
#include "engine/services/SoundService.h"
#include "engine/tween/Tweens.h"
#include "engine/visual/Material.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "inventory/ResourceSpawner.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "planet/TileCover.h"

namespace {

constexpr float kPopSeconds = 0.4f;
// A pale mist, clearly not ground.
constexpr engine::Color kCoverColor{0.74f, 0.78f, 0.86f};
// The cover never rises less than this (world units): enough to stop a unit's body.
constexpr float kLeastRise = 0.2f;
// How far a closed tile's price floats over its cover (world units): about half a price icon.
constexpr float kPriceClearance = 0.3f;

}  // namespace

void HiddenTile::SetVisibility(bool visible) {
  Object().SetActive(visible);
  if (visible == visibility) return;
  visibility = visible;
  if (!visible) return;
  OpenEvent.Raise();
  engine::SoundService::Current().Play(engine::SoundEffect::TileOpen);
  ShowAnimationOpen();
}

void HiddenTile::ShowAnimationOpen() {
  engine::Ref<HiddenTile> self(this);
  const auto done = [self] {
    if (!self) return;
    self->FindAndSpawnResources();
    if (Haptics* haptics = Haptics::Instance()) haptics->Init(0.2f, self->freq, 0.02f, engine::HapticPreset::Success);
  };
  auto* renderer = GetComponent<engine::MeshRenderer>();
  if (!renderer) {
    engine::tweens::Delay(Object(), kPopSeconds).OnComplete(done);
    return;
  }
  renderer->SetDrawScale(0.0f);
  engine::tweens::DrawScaleTo(*renderer, 1.0f, kPopSeconds).SetEase(engine::Ease::OutBounce).OnComplete(done);
}

void HiddenTile::FindAndSpawnResources() {
  for (ResourceSpawner* spawner : Object().GetComponentsInChildren<ResourceSpawner>()) {
    if (!spawner->IsActiveAndEnabled() || spawner->Object().IsDestroying()) continue;
    spawner->Spawn();
    GetScene().Destroy(&spawner->Object());
  }
}

HiddenTileState HiddenTile::GetState() const { return HiddenTileState{Name(), visibility}; }

void HiddenTile::SetState(const HiddenTileState& state) {
  StateIdError::Check(state.id, StateOwnerKind::HiddenTile, Name());
  visibility = state.visibility;
  Object().SetActive(visibility);
  if (visibility) FindAndSpawnResources();
}

void HiddenTile::OnActivated() { ShowCover(false); }

void HiddenTile::OnDeactivated() {
  // Closing for good: a tile going away takes no cover with it.
  if (!Object().IsDestroying() && !visibility) ShowCover(true);
}

void HiddenTile::OnDestroyed() {
  if (engine::SceneObject* cover = cover_.Get(); cover && !cover->IsDestroying()) GetScene().Destroy(cover);
}

glm::vec3 HiddenTile::TopCenter() const {
  const auto* tile = GetComponent<Tile>();
  const glm::vec3 face = tile ? tile->FaceCenter() : GetTransform().Position();
  const engine::SceneObject* cover = cover_.Get();
  if (!cover || !cover->ActiveSelf()) return face;
  return face + GetTransform().Up() * (coverRise_ + kPriceClearance);
}

void HiddenTile::ShowCover(bool shown) {
  if (shown && !cover_) BuildCover();
  if (engine::SceneObject* cover = cover_.Get()) cover->SetActive(shown);
}

void HiddenTile::BuildCover() {
  const auto* tile = GetComponent<Tile>();
  const auto* filter = GetComponent<engine::MeshFilter>();
  if (!tile || !filter || !filter->Shape()) return;
  const engine::Mesh& own = *filter->Shape();  // its corners: no drawing data needed
  const int n = tile->isHexagon ? 6 : 5;
  if (static_cast<int>(own.vertices.size()) < n) return;

  const engine::Transform& t = GetTransform();
  const Hexsphere* planet = tile->parentPlanet.Get();
  const glm::vec3 centre = planet ? planet->GetTransform().Position() : glm::vec3(0.0f);
  const float scale = planet ? planet->planetScale : 1.0f;
  const float rise = std::max(kCoverRise * scale, kLeastRise);
  coverRise_ = rise;
  const float sunk = tile->ExtrudedHeight * scale;
  // The tile's top corners (the first n vertices, in fan order): the cover's walls run from the
  // unraised ground up to `rise` above the top, so no gap shows the planet's inside.
  std::vector<glm::vec3> top, base;
  for (int i = 0; i < n; ++i) {
    const glm::vec3 w = t.TransformPoint(own.vertices[static_cast<std::size_t>(i)]);
    const glm::vec3 out = glm::normalize(w - centre);
    top.push_back(t.InverseTransformPoint(w + out * rise));
    base.push_back(t.InverseTransformPoint(w - out * sunk));
  }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->vertices = top;
  for (int k = 2; k < n; ++k) mesh->triangles.insert(mesh->triangles.end(), {0, k - 1, k});
  for (int k = 0; k < n; ++k) {
    const int next = (k + 1) % n;
    const int s = static_cast<int>(mesh->vertices.size());
    mesh->vertices.insert(mesh->vertices.end(), {base[static_cast<std::size_t>(k)], base[static_cast<std::size_t>(next)],
                                                 top[static_cast<std::size_t>(k)], top[static_cast<std::size_t>(next)]});
    // Both faces: the wall stops a body from either side and shows from either side.
    mesh->triangles.insert(mesh->triangles.end(), {s, s + 1, s + 2, s + 1, s + 3, s + 2, s, s + 2, s + 1, s + 1, s + 2, s + 3});
  }
  mesh->RecalculateBounds();
  mesh->RecalculateNormals();

  engine::SceneObject* cover = GetScene().CreateObject(Name() + " cover", t.Parent());
  // On the tiles' layer, so the step rays of walking units meet it.
  cover->SetLayer(Object().Layer());
  engine::Transform& ct = cover->GetTransform();
  ct.SetLocalPosition(t.LocalPosition());
  ct.SetLocalRotation(t.LocalRotation());
  ct.SetLocalScale(t.LocalScale());
  cover->AddComponent<engine::MeshFilter>()->SetMesh(mesh);
  cover->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
      std::make_shared<engine::Material>("Closed tile", kCoverColor));
  auto* collider = cover->AddComponent<engine::MeshCollider>();
  collider->SetMesh(mesh);
  // A solid block for bodies to meet as one shape (its walls are the prism's sides).
  std::vector<glm::vec3> solid = top;
  solid.insert(solid.end(), base.begin(), base.end());
  collider->SetSolidHull(std::move(solid));
  cover->AddComponent<TileCover>();
  cover_ = cover;
}
