// A resource source in the world (tree, rock, gem cluster): yields units to tool hits, breaks
// apart as its stock falls, leaves reach when empty and grows back after a while.
#include "inventory/ResourceController.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "combat/Weapon.h"
#include "engine/events/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "inventory/AnimationResources.h"
#include "inventory/ResourcesHelper.h"

namespace {

// Far above the source in its own frame: out of every trigger's and tool's reach.
const glm::vec3 kOutOfReach(0.0f, 1000.0f, 0.0f);

}  // namespace

int ResourceController::GetIndexByPercent(float percent) {
  if (percent > 0.75f) return 4;
  if (percent > 0.5f) return 3;
  if (percent > 0.25f) return 2;
  if (static_cast<double>(percent) > 0.01) return 1;
  return 0;
}

void ResourceController::OnStart() {
  // The starting stock becomes the full stock, which MeshController divides by and Replenishment
  // restores.
  capacityFull = capacity;
  SpherCollider = GetComponent<engine::SphereCollider>();
  // The colliders' heights are noted before an empty source can move them away; Init needs them to
  // bring the source back within reach.
  if (SpherCollider) sphereColliderY = SpherCollider->Center().y;
  if (volume) volumeY = volume->Center().y;
  resource = ResourcesHelper::GetResourcePrefab(resourceType);
  iconResource = ResourcesHelper::GetResourceSprite(resourceType);
  haptic = GetComponent<Haptics>();
  Init();
}

void ResourceController::Init() {
  engine::Transform& t = GetTransform();
  // The present scale is the size to grow back to, so it has to be read before it is zeroed, and
  // Init must start with the source at its full size.
  const glm::vec3 scale = t.LocalScale();
  t.SetLocalScale(glm::vec3(0.0f));
  if (fullModel) fullModel->SetActive(true);
  engine::Ref<ResourceController> self(this);
  // With the delay, the source can be reached again 0.6 s after Init starts. Until then a regrown
  // source keeps its colliders far away.
  engine::tweens::ScaleTo(t, scale, 0.5f)
      .SetDelay(0.1f)
      .SetEase(engine::Ease::OutBounce)
      .OnComplete([self] {
        if (!self) return;
        if (self->volume) self->volume->SetCenter(glm::vec3(0.0f, self->volumeY, 0.0f));
        if (self->SpherCollider) self->SpherCollider->SetCenter(glm::vec3(0.0f, self->sphereColliderY, 0.0f));
      });
  for (auto& group : pices) {
    if (!group) continue;
    // The pieces go back to their places while the full model stands in for them, ready for
    // ChangeModels to show.
    group->SetDefaultPositions();
    group->Object().SetActive(false);
  }
}

int ResourceController::TakeHit(Weapon& weapon) {
  const int toolLevel = weapon.Level();
  // A level 5 tool on a level 2 source takes 3 units, and equal levels take 1. A tool that is too
  // weak also gets 1 here but is turned away below.
  int n = std::max(toolLevel - level, 1);
  if (capacity < static_cast<float>(n)) n = static_cast<int>(capacity);
  // Emptiness is tested before the tool's level, so an empty source gives no pop-up at all.
  if (capacity <= 0.0f) return 0;
  if (toolLevel < level) {
    ShowPopup("Need level " + std::to_string(level));
    return 0;
  }
  if (Haptics* shared = Haptics::Instance()) shared->Init(amplitude, freq, duration, engine::HapticPreset::Success);
  for (int i = 0; i < n; ++i) AnimationResources::Collect(GetTransform(), weapon.GetTransform(), resource.get());
  ShowPopup("+" + std::to_string(n));
  // This may throw off pieces, move the colliders away and start the regrowth, all before the
  // shake begins.
  SetCapacity(capacity - static_cast<float>(n));
  // A shake still running ends at its rest first, so quick hits never leave the source tilted.
  shake_.Kill(true);
  shake_ = engine::tweens::ShakeRotation(GetTransform(), 0.5f, glm::vec3(hitShake, 0.0f, 0.0f), 15, 90.0f);
  if (flash) flash->Play();
  if (hitEffect.IsValid()) {
    // The offset follows the source's own up direction, so the effect stays on a tilted source.
    const glm::vec3 at = GetTransform().Position() + GetTransform().Up() * hitEffectOffsetY;
    GetScene().Instantiate(hitEffect, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &GetTransform());
  }
  return n;
}

void ResourceController::ShowPopup(const std::string& text) {
  AnimationResources::ShowSpriteAndTextPopup(GetTransform(), &holderTextPrefab, iconResource, text);
}

void ResourceController::SetCapacity(float value) {
  // Setting the same value again does nothing, so a repeated 0 does not start a second regrowth.
  if (value == capacity) return;
  const float old = capacity;
  capacity = value;
  MeshController(value, old);
  if (capacity <= 0.0f) StartRoutine(Replenishment(replenishmentTime));
}

// Throws the groups from the new level up to just below the old one. With a full stock of 100,
// going from 80 to 45 moves from level 4 to 2 and throws groups 2 and 3. When the stock rises the
// range is empty and nothing is thrown.
void ResourceController::MeshController(float newCapacity, float oldCapacity) {
  const float p = newCapacity / capacityFull;
  const float q = oldCapacity / capacityFull;
  const int a = GetIndexByPercent(p);
  const int b = GetIndexByPercent(q);
  // The groups must be showing before their pieces are thrown. Repeating this at each later hit
  // changes nothing more.
  if (p < 0.75f) ChangeModels();
  if (p <= 0.0f) {
    if (SpherCollider) SpherCollider->SetCenter(kOutOfReach);
    if (volume) volume->SetCenter(kOutOfReach);
  }
  const int last = std::min(b, 4);
  for (int i = a; i < last; ++i) {
    // A source may have fewer than four groups or an empty slot; those are skipped.
    if (i < 0 || static_cast<std::size_t>(i) >= pices.size() || !pices[static_cast<std::size_t>(i)]) continue;
    pices[static_cast<std::size_t>(i)]->AddForces();
  }
  // The exact comparison holds because the full stock divided by itself is exactly 1; a partial
  // refill does not replay the appearance.
  if (p == 1.0f) Init();
}

void ResourceController::ChangeModels() {
  if (fullModel) fullModel->SetActive(false);
  // Pieces already thrown are no longer children of their group, so showing the group does not
  // bring them back.
  for (auto& group : pices)
    if (group) group->Object().SetActive(true);
}

engine::Routine ResourceController::Replenishment(int seconds) {
  co_await engine::Wait(seconds);
  // Going from 0 to full throws nothing and leads through MeshController to Init. With the default
  // 5 s wait, the source is within reach again about 5.6 s after it ran out.
  SetCapacity(capacityFull);
}

int ResourceController::GetFullHP() const { throw std::logic_error("ResourceController.GetFullHP is not implemented"); }

int ResourceController::GetCurrentHP() const {
  throw std::logic_error("ResourceController.GetCurrentHP is not implemented");
}

void ResourceController::SubscribeHPChange(engine::Callback<int> /*callback*/) {
  throw std::logic_error("ResourceController.SubscribeHPChange is not implemented");
}

void ResourceController::UnsubscribeHPChange(const engine::Callback<int>& /*callback*/) {
  throw std::logic_error("ResourceController.UnsubscribeHPChange is not implemented");
}

// An emptied source only has its colliders moved, so it stays registered while it regrows.
void ResourceController::OnActivated() { engine::Registry<ResourceController>::Of(GetScene()).Join(this, addOrder_); }

void ResourceController::OnDeactivated() {
  engine::Registry<ResourceController>::Of(GetScene()).Leave(this, addOrder_);
}
