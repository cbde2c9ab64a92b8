/*
 * Runs the character's life around one observable hit-point value. Hits, healing, SetHP and the
 * revive timer only write hp; HandleHpChanged reacts to the change, refreshes the bar and uses
 * isDead to pick between DeadAction and AliveAction. OnCreate gathers components, OnStart creates
 * hp and hooks up the callbacks, and OnDestroyed takes back those on the animator events, the
 * locator and the held weapon. Resources sit in two places, the inventory and the units still in
 * flight, and a save adds the two together.
 */
#include "player/Player.h"

#include <algorithm>

#include "core/Constants.h"
#include "core/Haptics.h"
#include "engine/events/Registry.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/SoundService.h"
#include "planet/Tile.h"

namespace {
const glm::vec3 kWorldUp(0.0f, 1.0f, 0.0f);
}  // namespace

// The inventory exists from construction on, unlike hp, so resources and saved state can arrive
// before the start.
Player::Player() : inventory(std::make_unique<Inventory>()) {}

Player::~Player() = default;

void Player::OnCreate() {
  collider = GetComponent<engine::CapsuleCollider>();
  rb = GetComponent<engine::Rigidbody>();
  unitMovement = GetComponent<UnitMovementAsTransformVelocity>();
}

void Player::OnStart() {
  // Must come before the subscription further down. Until this line runs, TakeHit and SetHP leave
  // hit points alone and GetCurrentHP answers fullHP.
  hp = std::make_unique<ObservableValue<int>>(fullHP);
  if (TriggerObject* locator = locatorTrigger.Get()) {
    locator->SubscribeOnTriggerEnter(TriggerObject::ColliderCallback::Bind(this, &Player::LocatorOnTriggerEnter));
    locator->SubscribeOnTriggerExit(TriggerObject::ColliderCallback::Bind(this, &Player::LocatorOnTriggerExit));
  }
  cmController = GetComponent<VirtualCameraController>();
  weaponSwitcher = GetComponent<WeaponSwitcher>();
  if (UnitAnimatorEvents* events = unitAnimatorEvents.Get()) {
    events->SubscribeOnAttack(UnitAnimatorEvents::Handler::Bind(this, &Player::HandleOnAttack));
    events->SubscribeOnSwing(UnitAnimatorEvents::Handler::Bind(this, &Player::HandleOnSwing));
  }
  if (VirtualCameraController* camera = cmController.Get()) camera->Init(&Object(), &Object());
  hp->SubscribeValueChanged(this, &Player::HandleHpChanged);
  started_ = true;
}

void Player::OnDestroyed() {
  if (regenerationCorutine.IsRunning()) StopRoutine(regenerationCorutine);
  ReleaseInteractions();
  if (UnitAnimatorEvents* events = unitAnimatorEvents.Get()) {
    // A freshly bound callback stands for the one given in OnStart, so object and method here must
    // match that subscription exactly.
    events->UnsubscribeOnAttack(UnitAnimatorEvents::Handler::Bind(this, &Player::HandleOnAttack));
    events->UnsubscribeOnSwing(UnitAnimatorEvents::Handler::Bind(this, &Player::HandleOnSwing));
  }
  if (TriggerObject* locator = locatorTrigger.Get()) {
    locator->UnsubscribeOnTriggerEnter(TriggerObject::ColliderCallback::Bind(this, &Player::LocatorOnTriggerEnter));
    locator->UnsubscribeOnTriggerExit(TriggerObject::ColliderCallback::Bind(this, &Player::LocatorOnTriggerExit));
  }
  if (Weapon* held = weaponSwitcher ? weaponSwitcher->CurrentWeapon() : nullptr)
    held->UnsubscribeOnDamageEntity(Weapon::EntityCallback::Bind(this, &Player::HandleDamageEntity));
}

void Player::SubscribeHPChange(engine::Callback<int> callback) {
  if (!hp) {
    engine::Log::Warning("Player " + Name() + ": hp follows only after the start");
    return;
  }
  hp->SubscribeValueChanged(std::move(callback));
}

void Player::UnsubscribeHPChange(const engine::Callback<int>& callback) {
  if (hp) hp->UnsubscribeValueChanged(callback);
}

void Player::SetHP(int value) {
  if (hp) hp->SetValue(value);
}

// Hit points are not clamped here: a level 3 weapon takes 2 down to -1, which HandleHpChanged
// treats as death like 0. The level is returned even when hp does not exist yet.
int Player::TakeHit(Weapon& weapon) {
  const int damage = weapon.Level();
  if (hp) hp->SetValue(hp->Value() - damage);
  engine::SoundService::Current().Play(engine::SoundEffect::Hurt);
  if (Haptics* haptics = Haptics::Instance()) haptics->Init(0.3f, 1.0f, 0.02f, engine::HapticPreset::Warning);
  // Stopping the old routine restarts the full delay after each hit and keeps two routines from
  // healing at once.
  if (regenerationCorutine.IsRunning()) StopRoutine(regenerationCorutine);
  if (IsActiveAndEnabled()) regenerationCorutine = StartRoutine(Regeneration());
  return damage;
}

// With the default values a character hit down to 97 waits 5 s, then gains one point every 0.5 s
// and is back at 100 after about 6.5 s. The limit is tested before each wait, so a larger step
// size could end above fullHP.
engine::Routine Player::Regeneration() {
  co_await engine::Wait(delayStartRegeneration);
  while (hp && hp->Value() < fullHP) {
    co_await engine::Wait(delayRegeneration);
    hp->SetValue(hp->Value() + sizeRegenerationHp);
  }
}

engine::Routine Player::ReviveTimer() {
  co_await engine::Wait(reviveTime);
  // This write is what revives: HandleHpChanged sees a positive value while isDead is set and
  // calls AliveAction. hp needs no check because only its own change handler starts this timer.
  hp->SetValue(fullHP);
}

void Player::UpdateHpBar(int value) {
  if (engine::HealthBar* bar = hpBar.Get()) {
    // The range is sent along with each value, so a changed fullHP reaches the bar at its next
    // update.
    bar->SetMinimum(0.0f);
    bar->SetMaximum(static_cast<float>(fullHP));
    bar->SetCurrent(static_cast<float>(value));
  }
}

void Player::HandleHpChanged(int value) {
  UpdateHpBar(value);
  if (value <= 0) {
    // Already dead: the body waits above its tile and the revive timer runs.
    if (isDead) return;
    StartRoutine(ReviveTimer());
    DeadAction();
  } else if (isDead) {
    AliveAction();
  }
}

// Falls back in steps: the tile's face centre, then the position of an object without a Tile, then
// the character's present position when no spawn point is set.
glm::vec3 Player::SpawnPosition() const {
  engine::SceneObject* tile = spawnPoint.Get();
  if (!tile) return GetTransform().Position();
  if (Tile* t = tile->GetComponent<Tile>()) return t->FaceCenter();
  return tile->GetTransform().Position();
}

void Player::DeadAction() {
  // Set first, so any further hp change at or below zero is ignored by HandleHpChanged and starts
  // no second timer.
  isDead = true;
  if (cmController && cmController->VirtualCamera()) cmController->VirtualCamera()->SetEnabled(false);
  if (deadEffect && deadEffect->IsValid()) {
    const float height = collider ? collider->Height() : 0.0f;
    // Spawned before the move below, so the effect appears where the character fell, at half the
    // collider's height above its position.
    GetScene().Instantiate(*deadEffect, GetTransform().Position() + kWorldUp * (height * 0.5f),
                           glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  GetTransform().SetPositionAndRotation(SpawnPosition() + kWorldUp * 10.0f, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (unitAnimatorEvents) unitAnimatorEvents->Object().SetActive(false);
  // A kinematic body is not moved by forces, so it stays up there until AliveAction turns this
  // off.
  if (rb) rb->SetKinematic(true);
  HideWeapon();
}

// Undoes the steps of DeadAction except the hidden weapon. The spawn position is worked out again,
// so a spawn point changed during the wait takes effect.
void Player::AliveAction() {
  isDead = false;
  UpdateHpBar(GetCurrentHP());
  // Feet on the tile's face, not the body's middle.
  const glm::vec3 face = SpawnPosition();
  GetTransform().SetPosition(unitMovement ? unitMovement->StandingPosition(face) : face);
  if (aliveEffect) aliveEffect->Play();
  if (unitAnimatorEvents) unitAnimatorEvents->Object().SetActive(true);
  if (rb) rb->SetKinematic(false);
  if (cmController && cmController->VirtualCamera()) cmController->VirtualCamera()->SetEnabled(true);
}

void Player::SetActiveHpBar(bool flag) {
  engine::HealthBar* bar = hpBar.Get();
  if (!bar) return;
  if (flag) {
    UpdateHpBar(GetCurrentHP());
    bar->SetShown(true);
  } else {
    bar->SetShown(false);
  }
}

void Player::AcceptResources(ResourceType resourceType, int value) {
  inventory->AddResourceByType(resourceType, value);
}

void Player::ExpectResources(ResourceType resourceType, int value) {
  if (value > 0) expected[resourceType] += value;
}

// With two units expected, the first landing leaves 1 and the second erases the entry, so the map
// holds only positive counts. A unit nobody announced is still added to the inventory.
void Player::AcceptExpectedResource(ResourceType resourceType) {
  auto it = expected.find(resourceType);
  if (it != expected.end() && --it->second <= 0) expected.erase(it);
  inventory->AddResourceByType(resourceType, 1);
}

int Player::ExpectedResources(ResourceType resourceType) const {
  auto it = expected.find(resourceType);
  return it == expected.end() ? 0 : it->second;
}

void Player::SetAttack(bool value) {
  isAttack = value;
  if (animator) animator->SetBool(Constants::Animation::ATTACK, value);
}

// Also drops the damage handler that TakeWeapon attached, so a hidden weapon reports no hits here.
void Player::HideWeapon() {
  SetAttack(false);
  if (!weaponSwitcher) return;
  weaponSwitcher->HideWeapon();
  if (Weapon* held = weaponSwitcher->CurrentWeapon())
    held->UnsubscribeOnDamageEntity(Weapon::EntityCallback::Bind(this, &Player::HandleDamageEntity));
}

// Opens the hit window by switching the weapon's collider on; HandleOnSwing closes it. Both look
// the weapon up anew and do nothing with empty hands.
void Player::HandleOnAttack() {
  if (Weapon* held = weaponSwitcher ? weaponSwitcher->CurrentWeapon() : nullptr) held->EnableCollider();
}

void Player::HandleOnSwing() {
  if (Weapon* held = weaponSwitcher ? weaponSwitcher->CurrentWeapon() : nullptr) held->DisableCollider();
}

PlayerState Player::GetState() const {
  PlayerState state;
  state.id = Name();
  state.inventory = inventory->GetState();
  // Merges units in flight into the saved copy only: 4 stones held and 3 expected are saved as 7,
  // while the live inventory still holds 4. A kind the inventory does not list gets its own entry.
  for (const auto& [type, count] : expected) {
    auto it = std::find_if(state.inventory.resources.begin(), state.inventory.resources.end(),
                           [type = type](const Pair<ResourceType, int>& pair) { return pair.key == type; });
    if (it != state.inventory.resources.end())
      it->value += count;
    else
      state.inventory.resources.push_back({type, count});
  }
  return state;
}

// The expected units are not restored separately, since GetState has already counted them into the
// inventory.
void Player::SetState(const PlayerState& state) { inventory->SetState(state.inventory); }

void Player::OnActivated() { engine::Registry<Player>::Of(GetScene()).Join(this, addOrder_); }

void Player::OnDeactivated() { engine::Registry<Player>::Of(GetScene()).Leave(this, addOrder_); }
