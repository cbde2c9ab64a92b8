// An enemy guarding its home tile: chases the character in its watch zone, attacks in its locator
// zone, walks home when the character leaves, and reappears at home some time after dying.
#pragma once

#include <memory>

#include "combat/EnemyInput.h"
#include "combat/TriggerObject.h"
#include "combat/Weapon.h"
#include "core/Entity.h"
#include "core/ObservableValue.h"
#include "engine/events/AddOrder.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/scene/Tracked.h"
#include "engine/time/Routine.h"
#include "crafting/Progress.h"
#include "engine/visual/Flash.h"
#include "engine/visual/ParticleEffect.h"
#include "player/UnitAnimatorEvents.h"
#include "player/UnitMovementAsTransformVelocity.h"

class Enemy : public engine::Component, public Entity {
 public:
  Enemy();
  ~Enemy() override;

  engine::Ref<EnemyInput> input;
  engine::Ref<UnitMovementAsTransformVelocity> movement;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<TriggerObject> watcherTrigger;
  engine::Ref<TriggerObject> locatorTrigger;
  engine::Ref<Weapon> weapon;
  engine::Ref<engine::SceneObject> spawnPoint;  // the home tile
  engine::Ref<UnitAnimatorEvents> unitAnimatorEvents;
  int fullHP = 100;
  float reviveTime = 5.0f;
  std::shared_ptr<const engine::Template> deadEffect;
  engine::Ref<engine::ParticleEffect> aliveEffect;
  engine::Ref<engine::ParticleEffect> hitEffect;
  engine::Ref<engine::Flash> hitFlash;  // optional: the model lights up on a hit
  engine::Ref<Progress> hpBar;  // shows hp / fullHP in 0..1
  std::unique_ptr<ObservableValue<int>> hp;
  int weaponLevel = 1;
  bool isAttack = false;
  engine::Ref<engine::CapsuleCollider> collider;
  engine::Ref<engine::Rigidbody> rb;
  float relativeHp = 1.0f;

  /// Loses 2 × level to a sword, 1 to any other tool; returns the damage.
  int TakeHit(Weapon& hitBy) override;
  EntityType GetEntityType() const override { return EntityType::Enemy; }
  int GetFullHP() const override { return fullHP; }
  int GetCurrentHP() const override { return hp ? hp->Value() : fullHP; }
  void SubscribeHPChange(engine::Callback<int> callback) override;
  void UnsubscribeHPChange(const engine::Callback<int>& callback) override;

  /// Where the enemy parks while dead.
  static constexpr float kParkHeight = 100.0f;

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroyed() override;

 private:
  engine::AddOrder addOrder_;
  void HandleEnterWatcher(engine::Collider& other);
  void HandleExitWatcher(engine::Collider& other);
  void HandleEnterLocator(engine::Collider& other);
  void HandleExitLocator(engine::Collider& other);
  void HandleOnAttack();
  void HandleOnSwing();
  void HandleDamageEntity(Entity& entity);
  void HandleHpChanged(int value);
  void SetAttack(bool value);
  void HideWeapon();
  void SetBarShown(bool shown);
  void Death();
  void Reappear();
  engine::Routine ReviveTimer();
  engine::Animator* GetAnimator() const;
};
