// Saving and restoring every craft station of a scene.
#include "crafting/CraftStationsStore.h"

#include <vector>

#include "core/Constants.h"
#include "core/SaveStore.h"

namespace {

// Collects the state of each station found in a scene and saves the list under a key built from a
// machine prefix and the scene name. Loading uses the same key, so both sides must get the same
// sceneName. The load methods hand over the machines first and apply records second.
template <class Station>
void SaveAll(const engine::Scene& scene, const std::string& key) {
  // With no stations found, an empty list is still passed on to be saved under the key.
  std::vector<MachineState> states;
  for (const Station* station : scene.FindAll<Station>()) states.push_back(station->GetState());
  SaveStore::SaveStates(states, key);
}

}  // namespace

void CraftStationsStore::SaveResourceMachine(const engine::Scene& scene, const std::string& sceneName) {
  SaveAll<ResourceCraftStation>(scene, Constants::RESOURCE_MACHINES + sceneName);
}

void CraftStationsStore::SaveWeaponMachine(const engine::Scene& scene, const std::string& sceneName) {
  SaveAll<WeaponCraftStation>(scene, Constants::WEAPON_MACHINES + sceneName);
}

void CraftStationsStore::LoadResourceMachine(const engine::Scene& scene, const std::string& sceneName,
                                             const std::function<void(ResourceCraftMachine&)>& handToPlayer) {
  // An empty handToPlayer skips only the hand-over; the records are still loaded.
  if (handToPlayer)
    for (ResourceCraftMachine* machine : scene.FindAll<ResourceCraftMachine>()) handToPlayer(*machine);
  SaveStore::LoadState<ResourceCraftStation, MachineState>(
      Constants::RESOURCE_MACHINES + sceneName, [&scene] { return scene.FindAll<ResourceCraftStation>(); });
}

void CraftStationsStore::LoadWeaponMachine(const engine::Scene& scene, const std::string& sceneName,
                                           const std::function<void(WeaponCraftMachine&)>& handToPlayer) {
  if (handToPlayer)
    for (WeaponCraftMachine* machine : scene.FindAll<WeaponCraftMachine>()) handToPlayer(*machine);
  SaveStore::LoadState<WeaponCraftStation, MachineState>(
      Constants::WEAPON_MACHINES + sceneName, [&scene] { return scene.FindAll<WeaponCraftStation>(); });
}
