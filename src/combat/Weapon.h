// A tool or weapon in a unit's hand: a hit trigger, a kind and a level; reports what it touches.
#pragma once

#include "core/Entity.h"
#include "core/IVisibility.h"
#include "core/WeaponType.h"
#include "engine/events/Event.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

class Weapon : public engine::Component, public IVisibility {
 public:
  using EntityCallback = engine::Callback<Entity&>;

  engine::Ref<engine::Collider> collider;
  int level = 0;
  WeaponType weaponType = WeaponType::Axe;
  engine::Event<Entity&> OnDamageEntity;

  /// Sets the kind and the level.
  void Init(WeaponType type, int newLevel);
  int Level() const { return level; }
  WeaponType GetWeaponType() const { return weaponType; }

  /// The callback gets each unit or source the hit trigger touches.
  void SubscribeOnDamageEntity(EntityCallback callback) { OnDamageEntity.Subscribe(std::move(callback)); }
  void UnsubscribeOnDamageEntity(const EntityCallback& callback) { OnDamageEntity.Unsubscribe(callback); }

  /// Opens and closes the hit window.
  void EnableCollider();
  void DisableCollider();

  /// Whether the weapon's object is active.
  bool Visibility() const override;
  void SetVisibility(bool visible) override;

  /// The entity of kind `type` among the components of `object`, or nullptr.
  static Entity* FindEntity(const engine::SceneObject& object, EntityType type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnTriggerEnter(engine::Collider& other) override;
};
