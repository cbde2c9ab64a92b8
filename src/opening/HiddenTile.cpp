// A hex that stays deactivated until it is opened; opening pops it in, spawns its resources and
// plays a haptic.
#include "opening/HiddenTile.h"

#include "core/Haptics.h"
#include "core/StateIdError.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "inventory/ResourceSpawner.h"

void HiddenTile::SetVisibility(bool visible) {
  Object().SetActive(visible);
  if (visible == visibility) return;
  visibility = visible;
  if (!visible) return;
  OpenEvent.Raise();
  ShowAnimationOpen();
}

void HiddenTile::ShowAnimationOpen() {
  engine::Transform& t = GetTransform();
  oldScale = t.LocalScale();
  t.SetLocalScale(glm::vec3(0.0f));
  engine::Ref<HiddenTile> self(this);
  engine::tweens::ScaleTo(t, oldScale, 0.4f).SetEase(engine::Ease::OutBounce).OnComplete([self] {
    if (!self) return;
    self->FindAndSpawnResources();
    if (Haptics* haptics = Haptics::Instance()) haptics->Init(0.2f, self->freq, 0.02f, engine::HapticPreset::Success);
  });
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
