// A resource source in the world (tree, rock, gem cluster): yields units to tool hits, breaks
// apart as its stock falls, leaves reach when empty and grows back after a while.
#pragma once

#include <memory>
#include <vector>

#include "core/Haptics.h"
#include "core/Resource.h"
#include "core/ResourceType.h"
#include "engine/events/AddOrder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/scene/Tracked.h"
#include "engine/time/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "engine/visual/Flash.h"
#include "engine/visual/Sprite.h"
#include "inventory/PiceController.h"

class ResourceController : public engine::Component, public Resource {
 public:
  engine::Template holderTextPrefab;
  /// Piece groups 0..3; group 3 flies off first.
  std::vector<engine::Ref<PiceController>> pices;
  engine::Ref<engine::SceneObject> fullModel;
  engine::Template hitEffect;
  engine::Ref<engine::BoxCollider> volume;
  float capacity = 100.0f;
  int replenishmentTime = 5;
  int level = 1;
  float hitEffectOffsetY = 0.5f;
  float hitShake = 1.3f;              // degrees the source rocks by when hit
  engine::Ref<engine::Flash> flash;  // optional: the source lights up when hit
  ResourceType resourceType = ResourceType::Wood;
  float capacityFull = 0.0f;
  engine::Ref<engine::SphereCollider> SpherCollider;
  float sphereColliderY = 0.0f;
  float volumeY = 0.0f;
  std::shared_ptr<const engine::Template> resource;
  std::shared_ptr<const engine::Sprite> iconResource;
  engine::Ref<Haptics> haptic;
  float amplitude = 0.0f;
  float freq = 0.0f;
  float duration = 0.0f;

  /// Units this hit yields: max(tool level - source level, 1), at most the stock; 0 for an empty
  /// source or a tool below the source's level (which shows "Need level N").
  int TakeHit(Weapon& weapon) override;
  ResourceType GetResourceType() const override { return resourceType; }
  EntityType GetEntityType() const override { return EntityType::Resource; }

  float Capacity() const { return capacity; }
  /// A new stock: throws off the piece groups whose thresholds it crosses, leaves reach at 0 and
  /// then regrows after replenishmentTime seconds; back at full it pops in again.
  void SetCapacity(float value);

  /// Sources have no hit points: each of these throws std::logic_error.
  int GetFullHP() const override;
  int GetCurrentHP() const override;
  void SubscribeHPChange(engine::Callback<int> callback) override;
  void UnsubscribeHPChange(const engine::Callback<int>& callback) override;

  /// Stock level of a fraction of the full stock: 4 above 75 %, 3, 2, 1, and 0 at or below 1 %.
  static int GetIndexByPercent(float percent);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnStart() override;

 private:
  engine::AddOrder addOrder_;
  /// The appearing animation; the source is back within reach when it ends.
  void Init();
  void MeshController(float newCapacity, float oldCapacity);
  void ChangeModels();
  engine::Routine Replenishment(int seconds);
  void ShowPopup(const std::string& text);

  engine::TweenHandle shake_;
};
