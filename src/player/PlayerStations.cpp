// The character at NPCs, craft machines and water: greeting and delivering, opening a machine's
// menu and paying its tariffs, receiving what machines make, and swimming.
#include <algorithm>
#include <string>

#include "crafting/CraftMachine.h"
#include "crafting/ResourceCraftMachine.h"
#include "crafting/WeaponCraftMachine.h"
#include "crafting/WeaponCraftStation.h"
#include "engine/log/Log.h"
#include "inventory/AnimationResources.h"
#include "inventory/ResourcesHelper.h"
#include "opening/ANpc.h"
#include "player/Player.h"
#include "player/WaterController.h"

namespace {

void SceneError(const engine::Collider& other, const std::string& lacks) {
  engine::Log::Error("Player: " + other.Object().Name() + " is tagged " + other.Object().Tag() + " but has no " +
                     lacks);
}

// Drops entries whose object is gone, then adds the item only if it is not listed yet, so a
// machine entered many times still has one entry for ReleaseInteractions to undo.
template <class T>
void Remember(std::vector<engine::Ref<T>>& list, T& item) {
  std::erase_if(list, [](const engine::Ref<T>& ref) { return !ref; });
  if (std::none_of(list.begin(), list.end(), [&](const engine::Ref<T>& ref) { return ref.Get() == &item; }))
    list.emplace_back(&item);
}

}  // namespace

// ---- NPCs ------------------------------------------------------------------------------------

void Player::HandleEnterNps(engine::Collider& npc) {
  ANpc* target = npc.GetComponent<ANpc>();
  if (!target) {
    SceneError(npc, "NPC");
    return;
  }
  if (auto* camera = npc.GetComponent<VirtualCameraController>()) camera->Init(&npc.Object(), &Object());
  target->Hello(this);
  // A completed NPC is still greeted, but it takes no resources and leaves isInInputPlace as it
  // was.
  if (target->IsCompleted()) return;
  isInInputPlace = true;
  if (InputPlace* place = target->GetInputPlace()) GiveResource(*place);
}

void Player::HandleExitNpc(engine::Collider& /*npc*/) {
  // Entry passed the NPC as the first argument; here both are the player, which ends the view of
  // the NPC.
  if (VirtualCameraController* camera = cmController.Get()) camera->Init(&Object(), &Object());
  isInInputPlace = false;
}

// ---- craft machines --------------------------------------------------------------------------

void Player::SubscribeToResourceCraftMachine(ResourceCraftMachine& machine) {
  // This subscription outlives the zone: HandleExitCraftStation removes the tariff handler only,
  // so goods picked up later still reach the inventory until ReleaseInteractions runs.
  machine.SubscribeOnPikUpResources(
      engine::Callback<const ResourceCraftMachine::Outputs&>::Bind(this, &Player::HandlerOnPikUpResources));
  machine.SubscribeOnSelectCraftTariff(CraftMachine::TariffCallback::Bind(this, &Player::HandleOnSelectCraftTariff));
  Remember(resourceMachines, machine);
}

void Player::SubscribeToWeaponCraftMachine(WeaponCraftMachine& machine) {
  machine.SubscribeOnPikUpWeapon(
      engine::Callback<const WeaponCraftMachine::Outputs&>::Bind(this, &Player::HandlerOnPikUpWeapon));
  machine.SubscribeOnSelectCraftTariff(CraftMachine::TariffCallback::Bind(this, &Player::HandleOnSelectCraftTariff));
  Remember(weaponMachines, machine);
}

// Serves resource and weapon machines alike. The machine is recorded in machineZones before its
// menu opens, because HandleOnSelectCraftTariff ignores clicks from machines outside that list.
void Player::HandleEnterWeaponCraftStation(engine::Collider& station) {
  CraftMachine* machine = station.GetComponent<CraftMachine>();
  if (!machine) {
    SceneError(station, "craft machine");
    return;
  }
  bool turnCamera = true;
  if (auto* resourceMachine = dynamic_cast<ResourceCraftMachine*>(machine))
    SubscribeToResourceCraftMachine(*resourceMachine);
  if (auto* weaponMachine = dynamic_cast<WeaponCraftMachine*>(machine)) {
    SubscribeToWeaponCraftMachine(*weaponMachine);
    // A forge component on the station's own object takes precedence; the machine's craftStation
    // is the fallback, and with neither the camera stays where it is.
    WeaponCraftStation* forge = station.GetComponent<WeaponCraftStation>();
    if (!forge) forge = weaponMachine->craftStation.Get();
    // A finished forge offers nothing to look at.
    turnCamera = forge && forge->IsActive();
  }
  // The cast reaches the component side of the machine, because the refs in machineZones track
  // components and become empty when one is destroyed.
  engine::Component* life = dynamic_cast<engine::Component*>(machine);
  // Erasing before appending moves a re-entered machine to the back, so the list runs from the
  // oldest entry to the latest. With A and B listed, entering A again gives B, A, and leaving A
  // then reopens B.
  std::erase_if(machineZones, [&](const engine::Ref<engine::Component>& ref) { return !ref || ref.Get() == life; });
  machineZones.emplace_back(life);
  machine->ShowMenuProducer(CountsFor(*machine));
  FollowCounts(*machine);
  currentMachine = machine;
  currentMachineLife = life;
  if (turnCamera) {
    if (auto* camera = station.GetComponent<VirtualCameraController>()) camera->Init(&station.Object(), &Object());
  }
}

void Player::HandleExitCraftStation(engine::Collider& station) {
  CraftMachine* machine = station.GetComponent<CraftMachine>();
  // Nothing is logged here, since entering the same station has already reported the missing
  // machine.
  if (!machine) return;
  machine->UnsubscribeOnSelectCraftTariff(CraftMachine::TariffCallback::Bind(this, &Player::HandleOnSelectCraftTariff));
  machine->HiddenMenuProducer();
  engine::Component* life = dynamic_cast<engine::Component*>(machine);
  std::erase_if(machineZones, [&](const engine::Ref<engine::Component>& ref) { return !ref || ref.Get() == life; });
  // This drops the kinds of every zone, not just the one being left, which is why the branch below
  // follows the counts of all remaining machines again.
  UnfollowCounts();
  currentMachine = nullptr;
  currentMachineLife.Reset();
  // Still standing in another machine's zone: that machine's menu comes back.
  if (!machineZones.empty()) {
    // Dead refs were erased above, so the back is the live machine entered most recently.
    engine::Component* other = machineZones.back().Get();
    if (auto* next = dynamic_cast<CraftMachine*>(other)) {
      if (auto* resourceMachine = dynamic_cast<ResourceCraftMachine*>(next)) SubscribeToResourceCraftMachine(*resourceMachine);
      bool turnCamera = true;
      if (auto* weaponMachine = dynamic_cast<WeaponCraftMachine*>(next)) {
        SubscribeToWeaponCraftMachine(*weaponMachine);
        turnCamera = weaponMachine->craftStation && weaponMachine->craftStation->IsActive();
      }
      next->ShowMenuProducer(CountsFor(*next));
      currentMachine = next;
      currentMachineLife = other;
      for (CraftMachine* zone : ZoneMachines()) FollowCounts(*zone);
      // A finished forge or a station without a camera controller falls through to the last line,
      // which gives the view back to the player.
      auto* camera = turnCamera ? other->GetComponent<VirtualCameraController>() : nullptr;
      if (camera) {
        camera->Init(&other->Object(), &Object());
        return;
      }
    }
  }
  if (VirtualCameraController* camera = cmController.Get()) camera->Init(&Object(), &Object());
}

// The raw pointer cannot tell that its machine was destroyed, so the tracked component beside it
// decides whether it may still be used.
CraftMachine* Player::CurrentMachine() const { return currentMachineLife ? currentMachine : nullptr; }

// Prunes destroyed machines first, then lists the rest in order of entry. The raw pointers are for
// immediate use and should not be stored.
std::vector<CraftMachine*> Player::ZoneMachines() {
  std::erase_if(machineZones, [](const engine::Ref<engine::Component>& ref) { return !ref; });
  std::vector<CraftMachine*> machines;
  for (const auto& ref : machineZones)
    if (auto* machine = dynamic_cast<CraftMachine*>(ref.Get())) machines.push_back(machine);
  return machines;
}

std::map<ResourceType, int> Player::CountsFor(const CraftMachine& machine) {
  std::map<ResourceType, int> counts;
  // A kind the player has none of still gets an entry with its count, and a kind named twice
  // collapses into one.
  for (ResourceType kind : machine.GetInputResourceTypes()) counts[kind] = inventory->GetResourcesByType(kind).Value();
  return counts;
}

// Subscribes once per kind, however many machines ask for it. If two open machines both take the
// same kind, one change of its count calls HandleCalculateTariff once, and that call refreshes
// both menus.
void Player::FollowCounts(const CraftMachine& machine) {
  for (ResourceType kind : machine.GetInputResourceTypes()) {
    if (std::find(followedKinds.begin(), followedKinds.end(), kind) != followedKinds.end()) continue;
    inventory->GetResourcesByType(kind).SubscribeValueChanged(this, &Player::HandleCalculateTariff);
    followedKinds.push_back(kind);
  }
}

void Player::UnfollowCounts() {
  // Every kind followed since entering, also those of a level the machine has moved past.
  for (ResourceType kind : followedKinds)
    inventory->GetResourcesByType(kind).UnsubscribeValueChanged(this, &Player::HandleCalculateTariff);
  // Without this, FollowCounts would take the kinds as still subscribed and skip them on the next
  // entry.
  followedKinds.clear();
}

// The new value is ignored because all counts are read afresh from the inventory, which also lets
// HandlerOnPikUpWeapon call this directly with 0.
void Player::HandleCalculateTariff(int /*inputValue*/) {
  // Where two zones meet, a resource menu and a forge menu can both be open.
  for (CraftMachine* machine : ZoneMachines()) {
    // A weapon machine that moved to its next level asks for other kinds: follow those too.
    FollowCounts(*machine);
    machine->SetInteractable(CountsFor(*machine));
  }
}

void Player::HandleOnSelectCraftTariff(CraftMachine& machine, const std::vector<Pair<ResourceType, int>>& tariff) {
  // The machine whose menu was clicked is paid, never merely the one entered last; and only
  // while the character stands in its zone.
  const std::vector<CraftMachine*> zones = ZoneMachines();
  if (std::find(zones.begin(), zones.end(), &machine) == zones.end()) return;
  // The whole tariff is checked before anything is taken, so a refused one leaves both machine and
  // inventory untouched.
  if (!inventory->CheckApplyTariff(tariff)) return;
  // The machine receives the tariff before the inventory is reduced, so a menu refresh caused by
  // the deductions below already sees the machine with its work.
  machine.AddToWork(tariff);
  const glm::vec3 target = machine.GetTransform().Position();
  const glm::vec3 up = machine.GetTransform().Up();
  // The number of flying copies is per tariff entry, not per unit paid: two entries with 3 copies
  // give six animations, whether each costs 1 or 100.
  const int copies = machine.GetSizeCollectForAnimation();
  for (const auto& pair : tariff) {
    inventory->AddResourceByType(pair.key, -pair.value);
    const ResourcesHelper::PrefabPtr copy = ResourcesHelper::GetResourcePrefab(pair.key);
    for (int i = 0; i < copies; ++i) AnimationResources::GiveResource(GetTransform(), copy.get(), target, up);
  }
}

void Player::HandlerOnPikUpResources(const std::vector<Pair<ResourceType, int>>& resourceTypeAndValues) {
  for (const auto& pair : resourceTypeAndValues) inventory->AddResourceByType(pair.key, pair.value);
}

void Player::HandlerOnPikUpWeapon(const std::vector<Pair<WeaponType, int>>& weaponTypeAndLevels) {
  // Levels are set, not added, so if a weapon appears twice the last pair counts.
  for (const auto& pair : weaponTypeAndLevels) inventory->SetWeaponLevel(pair.key, pair.value);
  // Picking up a weapon need not change any resource count, so no count event can be relied on to
  // refresh the menus or follow the kinds a new level asks for.
  HandleCalculateTariff(0);
}

// Undoes the subscriptions on every remembered machine still alive, including those whose zone was
// left long ago. UnfollowCounts works from followedKinds, so it can run after the zones are
// cleared.
void Player::ReleaseInteractions() {
  for (auto& ref : resourceMachines) {
    if (ResourceCraftMachine* machine = ref.Get()) {
      machine->UnsubscribeOnPikUpResources(
          engine::Callback<const ResourceCraftMachine::Outputs&>::Bind(this, &Player::HandlerOnPikUpResources));
      machine->UnsubscribeOnSelectCraftTariff(CraftMachine::TariffCallback::Bind(this, &Player::HandleOnSelectCraftTariff));
    }
  }
  for (auto& ref : weaponMachines) {
    if (WeaponCraftMachine* machine = ref.Get()) {
      machine->UnsubscribeOnPikUpWeapon(
          engine::Callback<const WeaponCraftMachine::Outputs&>::Bind(this, &Player::HandlerOnPikUpWeapon));
      machine->UnsubscribeOnSelectCraftTariff(CraftMachine::TariffCallback::Bind(this, &Player::HandleOnSelectCraftTariff));
    }
  }
  resourceMachines.clear();
  weaponMachines.clear();
  machineZones.clear();
  UnfollowCounts();
}

// ---- water -----------------------------------------------------------------------------------

void Player::HandleEnterWater(engine::Collider& water) {
  WaterController* zone = water.GetComponent<WaterController>();
  if (!zone) {
    SceneError(water, "water zone");
    return;
  }
  // Movement and step effect are both optional; the zone's timer starts with the player even when
  // neither is set.
  if (unitMovement) unitMovement->SetInWater(true);
  if (engine::SceneObject* steps = stepEffect.Get()) steps->SetActive(false);
  zone->StartTimer(&Object());
}

void Player::HandleExitWater(engine::Collider& water) {
  WaterController* zone = water.GetComponent<WaterController>();
  if (!zone) return;
  if (unitMovement) unitMovement->SetInWater(false);
  if (engine::SceneObject* steps = stepEffect.Get()) steps->SetActive(true);
  // Null takes the place of the player object that entry handed to the timer.
  zone->StartTimer(nullptr);
}
