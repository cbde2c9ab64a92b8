// The player's character: its inventory, health, death and revival, its hold on the current tool
// and the health bar above its head.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/TriggerObject.h"
#include "combat/Weapon.h"
#include "combat/WeaponSwitcher.h"
#include "core/Entity.h"
#include "core/ObservableValue.h"
#include "core/Pair.h"
#include "core/PlayerState.h"
#include "core/ResourceType.h"
#include "core/StateSerializable.h"
#include "engine/anim/Animator.h"
#include "engine/events/AddOrder.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/scene/Tracked.h"
#include "engine/time/Routine.h"
#include "engine/visual/HealthBar.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/ParticleEffect.h"
#include "inventory/Inventory.h"
#include "player/UnitAnimatorEvents.h"
#include "player/UnitMovementAsTransformVelocity.h"
#include "player/VirtualCameraController.h"

class Condition;
class CraftMachine;
class InputPlace;
class ResourceCraftMachine;
class WeaponCraftMachine;

class Player : public engine::Component, public Entity, public StateSerializable<PlayerState> {
 public:
  Player();
  ~Player() override;

  int sizeBatchGiveResource = 5;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::HealthBar> hpBar;
  std::shared_ptr<const engine::Template> deadEffect;
  engine::Ref<engine::SceneObject> stepEffect;
  engine::Ref<engine::ParticleEffect> aliveEffect;
  engine::Ref<UnitAnimatorEvents> unitAnimatorEvents;
  engine::Ref<engine::MeshFilter> meshFilter;
  engine::Ref<TriggerObject> locatorTrigger;
  engine::Ref<engine::SceneObject> spawnPoint;  // the tile the character revives on
  int fullHP = 100;
  float delayStartRegeneration = 5.0f;
  float delayRegeneration = 0.5f;
  int sizeRegenerationHp = 1;
  float reviveTime = 5.0f;
  std::unique_ptr<ObservableValue<int>> hp;  // exists from the start on
  engine::Ref<WeaponSwitcher> weaponSwitcher;
  bool isInInputPlace = false;
  bool isAttack = false;
  engine::Ref<VirtualCameraController> cmController;
  engine::RoutineHandle regenerationCorutine;
  engine::Ref<engine::CapsuleCollider> collider;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<UnitMovementAsTransformVelocity> unitMovement;
  bool isDead = false;
  std::vector<engine::Ref<engine::Collider>> observedEnemies;
  std::vector<engine::Ref<engine::Collider>> watcherEnemies;
  std::vector<engine::Ref<engine::Collider>> observedResources;
  CraftMachine* currentMachine = nullptr;  // the craft machine whose zone the character is in

  Inventory& GetInventory() { return *inventory; }
  const engine::MeshFilter* GetMeshFilter() const { return meshFilter.Get(); }

  /// Subtracts the weapon's level from hp, restarts regeneration; returns the level.
  int TakeHit(Weapon& weapon) override;
  EntityType GetEntityType() const override { return EntityType::Player; }
  int GetFullHP() const override { return fullHP; }
  /// Current hit points (fullHP before the start).
  int GetCurrentHP() const override { return hp ? hp->Value() : fullHP; }
  /// Follows hp; callbacks given before the start are ignored (with a warning).
  void SubscribeHPChange(engine::Callback<int> callback) override;
  void UnsubscribeHPChange(const engine::Callback<int>& callback) override;
  /// Sets hp (drowning sets 0); before the start it does nothing.
  void SetHP(int value);

  /// Shows the bar with the current values, or only clears its show flag.
  void SetActiveHpBar(bool flag);
  /// The tile object the character revives on.
  void SetTileSpawn(engine::SceneObject* tileSpawn) { spawnPoint = tileSpawn; }
  void AcceptResources(ResourceType resourceType, int value);
  /// Units already paid to the character that are still flying towards it: the saved inventory
  /// holds them, so a quit before they land loses nothing.
  void ExpectResources(ResourceType resourceType, int value);
  /// One expected unit landed: it moves from the expected units into the inventory.
  void AcceptExpectedResource(ResourceType resourceType);
  int ExpectedResources(ResourceType resourceType) const;

  /// Requests or ends the attack animation.
  void SetAttack(bool value);
  /// Ends the attack and hides the held weapon.
  void HideWeapon();
  /// Takes the tool of this kind at the inventory's level (nothing at level 0) and follows its hits.
  void TakeWeapon(WeaponType weaponType);

  PlayerState GetState() const override;
  void SetState(const PlayerState& state) override;
  std::string GetId() const override { return Name(); }

  /// The tool that works a resource kind: the pick for stone and gems, the axe otherwise.
  static WeaponType GetWeaponByResourceType(ResourceType type);

  /// Units one delivery tick moves: min(held, sizeBatch x 10^max(0, digits(need) - 2), need).
  static int GetBatchSize(int need, int held, int sizeBatch);

  /// The character stepped onto an input place: starts delivering to its open conditions.
  void HandleEnterInInputPlace(InputPlace& inputPlace);
  /// Receives the machine's outputs and follows its tariff choices; never subscribes twice.
  void SubscribeToResourceCraftMachine(ResourceCraftMachine& machine);
  void SubscribeToWeaponCraftMachine(WeaponCraftMachine& machine);
  /// Refreshes the open machine menu with the current counts of its input kinds.
  void HandleCalculateTariff(int inputValue);
  /// Adds a resource machine's outputs to the inventory.
  void HandlerOnPikUpResources(const std::vector<Pair<ResourceType, int>>& resourceTypeAndValues);
  /// Sets the tool levels a weapon machine made, then refreshes the open menu.
  void HandlerOnPikUpWeapon(const std::vector<Pair<WeaponType, int>>& weaponTypeAndLevels);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroyed() override;

  // The locator zone's reactions, by the tag of what comes near.
  void LocatorOnTriggerEnter(engine::Collider& other);
  void LocatorOnTriggerExit(engine::Collider& other);
  /// The held weapon touched something during its hit window.
  void HandleDamageEntity(Entity& entity);

  void HandleEnterResource(engine::Collider& resource);
  void HandleExitResource(engine::Collider& resource);
  void HandleEnterEnemy(engine::Collider& enemy);
  void HandleExitEnemy(engine::Collider& enemy);
  void HandleEnterWatcherEnemy(engine::Collider& zone);
  void HandleExitWatcherEnemy(engine::Collider& zone);
  void HandleEnterNps(engine::Collider& npc);
  void HandleExitNpc(engine::Collider& npc);
  void HandleEnterWeaponCraftStation(engine::Collider& station);
  void HandleExitCraftStation(engine::Collider& station);
  void HandleEnterWater(engine::Collider& water);
  void HandleExitWater(engine::Collider& water);
  /// Starts one delivery routine per open condition of the place (only while in a place).
  void GiveResource(InputPlace& inputPlace);
  /// Pays a chosen tariff at the current machine and flies the paid resources to it.
  void HandleOnSelectCraftTariff(CraftMachine& machine, const std::vector<Pair<ResourceType, int>>& tariff);

  void HandleOnAttack();
  void HandleOnSwing();
  void HandleHpChanged(int value);
  void DeadAction();
  void AliveAction();

 private:
  engine::AddOrder addOrder_;
  engine::Routine Regeneration();
  engine::Routine ReviveTimer();
  glm::vec3 SpawnPosition() const;
  void UpdateHpBar(int value);
  engine::Routine GiveResourceRoutine(Condition* condition, glm::vec3 targetPosition, glm::vec3 vectorUp,
                                      engine::Ref<InputPlace> place);
  /// The machine whose zone the character is in, or nullptr once it is gone.
  CraftMachine* CurrentMachine() const;
  /// The machines whose zones the character stands in, in the order it entered them.
  std::vector<CraftMachine*> ZoneMachines();
  std::map<ResourceType, int> CountsFor(const CraftMachine& machine);
  void FollowCounts(const CraftMachine& machine);
  void UnfollowCounts();
  /// Drops the subscriptions the character holds on machines and its own counts.
  void ReleaseInteractions();

  engine::Ref<engine::Component> currentMachineLife;  // reads empty once the machine is destroyed
  std::vector<engine::Ref<engine::Component>> machineZones;  // machines whose zones the character is in
  std::vector<ResourceType> followedKinds;           // counts HandleCalculateTariff follows
  std::vector<engine::Ref<ResourceCraftMachine>> resourceMachines;  // machines holding our handlers
  std::vector<engine::Ref<WeaponCraftMachine>> weaponMachines;

  std::unique_ptr<Inventory> inventory;
  std::map<ResourceType, int> expected;  // paid units still in flight, by kind
  bool started_ = false;
};
