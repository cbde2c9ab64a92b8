/*
 * Runs an enemy's fight, death and return, driven by events rather than by a per-frame update. Two
 * trigger zones steer it: the watch zone decides whether it heads for the player or its spawn
 * point, and the locator zone shows the weapon and starts the attack animation, whose events open
 * and close the weapon's hit window. Damage goes through hp, and HandleHpChanged turns its values
 * into the bar, death and revival. OnCreate must run before hp is changed or subscribed to, and
 * OnDestroyed takes back the subscriptions made on other components.
 */
#include "combat/Enemy.h"

#include <glm/geometric.hpp>

#include "core/Constants.h"
#include "core/Haptics.h"
#include "engine/events/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/services/SoundService.h"
#include "planet/Tile.h"

namespace {
const glm::vec3 kWorldUp(0.0f, 1.0f, 0.0f);
bool IsPlayer(const engine::Collider& other) { return other.Object().CompareTag(Constants::Tags::PLAYER); }
}  // namespace

Enemy::Enemy() = default;
Enemy::~Enemy() = default;

void Enemy::OnCreate() {
  collider = GetComponent<engine::CapsuleCollider>();
  rb = GetComponent<engine::Rigidbody>();
  // Starts from fullHP, so a different fullHP must be set before OnCreate runs; a later change
  // would leave hp at the old value.
  hp = std::make_unique<ObservableValue<int>>(fullHP);
  using CC = TriggerObject::ColliderCallback;
  if (watcherTrigger) {
    watcherTrigger->SubscribeOnTriggerEnter(CC::Bind(this, &Enemy::HandleEnterWatcher));
    watcherTrigger->SubscribeOnTriggerExit(CC::Bind(this, &Enemy::HandleExitWatcher));
  }
  if (locatorTrigger) {
    locatorTrigger->SubscribeOnTriggerEnter(CC::Bind(this, &Enemy::HandleEnterLocator));
    locatorTrigger->SubscribeOnTriggerExit(CC::Bind(this, &Enemy::HandleExitLocator));
  }
  if (unitAnimatorEvents) {
    unitAnimatorEvents->SubscribeOnAttack(UnitAnimatorEvents::Handler::Bind(this, &Enemy::HandleOnAttack));
    unitAnimatorEvents->SubscribeOnSwing(UnitAnimatorEvents::Handler::Bind(this, &Enemy::HandleOnSwing));
  }
  if (weapon) weapon->SubscribeOnDamageEntity(Weapon::EntityCallback::Bind(this, &Enemy::HandleDamageEntity));
}

void Enemy::OnStart() {
  // Home is whatever object the enemy hangs under when it starts, replacing a spawnPoint set
  // earlier.
  spawnPoint = Object().Parent();
  if (movement && input) movement->InitInput(input.Get());
  hp->SubscribeValueChanged(this, &Enemy::HandleHpChanged);
  SetBarShown(false);
  if (weapon) weapon->Init(WeaponType::Sword, weaponLevel);
}

// Each Bind here must name the same object and method as in OnCreate, since Unsubscribe is given a
// fresh callback to match against the stored one. hp needs no such step, because this enemy owns
// it.
void Enemy::OnDestroyed() {
  using CC = TriggerObject::ColliderCallback;
  if (watcherTrigger) {
    watcherTrigger->UnsubscribeOnTriggerEnter(CC::Bind(this, &Enemy::HandleEnterWatcher));
    watcherTrigger->UnsubscribeOnTriggerExit(CC::Bind(this, &Enemy::HandleExitWatcher));
  }
  if (locatorTrigger) {
    locatorTrigger->UnsubscribeOnTriggerEnter(CC::Bind(this, &Enemy::HandleEnterLocator));
    locatorTrigger->UnsubscribeOnTriggerExit(CC::Bind(this, &Enemy::HandleExitLocator));
  }
  if (unitAnimatorEvents) {
    unitAnimatorEvents->UnsubscribeOnAttack(UnitAnimatorEvents::Handler::Bind(this, &Enemy::HandleOnAttack));
    unitAnimatorEvents->UnsubscribeOnSwing(UnitAnimatorEvents::Handler::Bind(this, &Enemy::HandleOnSwing));
  }
  if (weapon) weapon->UnsubscribeOnDamageEntity(Weapon::EntityCallback::Bind(this, &Enemy::HandleDamageEntity));
}

void Enemy::SubscribeHPChange(engine::Callback<int> callback) { hp->SubscribeValueChanged(std::move(callback)); }

void Enemy::UnsubscribeHPChange(const engine::Callback<int>& callback) { hp->UnsubscribeValueChanged(callback); }

engine::Animator* Enemy::GetAnimator() const { return movement ? movement->animator.Get() : nullptr; }

void Enemy::SetBarShown(bool shown) {
  if (hpBar) hpBar->SetVisibility(shown);
}

void Enemy::HandleEnterWatcher(engine::Collider& other) {
  if (!IsPlayer(other)) return;
  target = &other.Object();
  if (input) input->SetTarget(&other.Object());
  SetBarShown(true);
}

void Enemy::HandleExitWatcher(engine::Collider& other) {
  if (!IsPlayer(other)) return;
  target = spawnPoint;
  if (input) input->SetTarget(spawnPoint.Get());
  SetBarShown(false);
}

void Enemy::HandleEnterLocator(engine::Collider& other) {
  if (IsPlayer(other)) SetAttack(true);
}

void Enemy::HandleExitLocator(engine::Collider& other) {
  if (IsPlayer(other)) HideWeapon();
}

void Enemy::SetAttack(bool value) {
  // Once set it stays set: a hit then shows the hit reaction.
  isAttack = true;
  if (weapon) weapon->SetVisibility(value);
  if (engine::Animator* anim = GetAnimator()) anim->SetBool(Constants::Animation::ATTACK, value);
}

void Enemy::HideWeapon() {
  SetAttack(false);
  if (weapon) weapon->SetVisibility(false);
}

void Enemy::HandleOnAttack() {
  if (weapon) weapon->EnableCollider();
}

void Enemy::HandleOnSwing() {
  if (weapon) weapon->DisableCollider();
}

// The weapon also reports resources and other enemies it touches; only the player is hurt here.
void Enemy::HandleDamageEntity(Entity& entity) {
  if (entity.GetEntityType() == EntityType::Player && weapon) entity.TakeHit(*weapon);
}

// A level 3 sword takes 2 * 3 = 6, so 100 becomes 94; any other kind takes 1 whatever its level.
// The result is not clamped and can fall below zero, so the death test has to be <= 0, not == 0.
int Enemy::TakeHit(Weapon& hitBy) {
  const int damage = hitBy.GetWeaponType() == WeaponType::Sword ? 2 * hitBy.Level() : 1;
  hp->SetValue(hp->Value() - damage);
  if (rb && unitAnimatorEvents) {
    // The push goes against the way the model faces, not away from the attacker. The length test
    // keeps normalize from dividing by zero.
    const glm::vec3 forward = unitAnimatorEvents->GetTransform().Forward();
    if (glm::length(forward) > 0.0f) rb->AddForce(-4.0f * glm::normalize(forward), engine::ForceMode::Impulse);
  }
  if (engine::Animator* anim = GetAnimator()) anim->SetBool(Constants::Animation::GET_HIT, isAttack);
  if (Haptics* haptics = Haptics::Instance()) haptics->Init(0.3f, 1.0f, 0.02f, engine::HapticPreset::Warning);
  if (hitEffect) hitEffect->Play();
  if (hitFlash) hitFlash->Play();
  engine::SoundService::Current().Play(engine::SoundEffect::Hit);
  return damage;
}

void Enemy::HandleHpChanged(int value) {
  // The casts keep the fraction: 94 of 100 gives 0.94, where int division would give 0.
  relativeHp = static_cast<float>(value) / static_cast<float>(fullHP);
  if (hpBar) hpBar->SetProgressValue(relativeHp);
  if (value <= 0) {
    SetBarShown(false);
    StartRoutine(ReviveTimer());
    Death();
  }
  if (value == fullHP) Reappear();
}

// Setting hp to fullHP is what brings the enemy back: HandleHpChanged sees the full value and
// calls Reappear.
engine::Routine Enemy::ReviveTimer() {
  co_await engine::Wait(reviveTime);
  hp->SetValue(fullHP);
}

// The effect is placed before the move, or it would show at the parking spot. It is raised by half
// the capsule's height, 1 for a capsule 2 high. The enemy is parked, not destroyed, so ReviveTimer
// can still finish on it.
void Enemy::Death() {
  if (deadEffect && deadEffect->IsValid()) {
    const float height = collider ? collider->Height() : 0.0f;
    GetScene().Instantiate(*deadEffect, GetTransform().Position() + kWorldUp * (height * 0.5f),
                           glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  GetTransform().SetPosition(kWorldUp * kParkHeight);
  if (unitAnimatorEvents) unitAnimatorEvents->Object().SetActive(false);
  if (rb) rb->SetKinematic(true);
  HideWeapon();
}

// Undoes Death: position first, then the model and the physics. A home without a Tile gives its
// own position instead of a face centre.
void Enemy::Reappear() {
  engine::SceneObject* home = spawnPoint.Get();
  if (home) {
    Tile* tile = home->GetComponent<Tile>();
    const glm::vec3 face = tile ? tile->FaceCenter() : home->GetTransform().Position();
    // Feet on the tile's face, not the body's middle.
    GetTransform().SetPosition(movement ? movement->StandingPosition(face) : face);
  }
  if (aliveEffect) aliveEffect->Play();
  if (unitAnimatorEvents) unitAnimatorEvents->Object().SetActive(true);
  if (rb) rb->SetKinematic(false);
}

void Enemy::OnActivated() { engine::Registry<Enemy>::Of(GetScene()).Join(this, addOrder_); }

void Enemy::OnDeactivated() { engine::Registry<Enemy>::Of(GetScene()).Leave(this, addOrder_); }
