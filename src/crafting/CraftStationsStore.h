// Saving and restoring every craft station of a scene under the scene-keyed machine keys.
#pragma once

#include <functional>
#include <string>

#include "crafting/ResourceCraftMachine.h"
#include "crafting/WeaponCraftMachine.h"
#include "engine/scene/Scene.h"

class CraftStationsStore {
 public:
  /// Records of every active resource station under "resource_machines" + sceneName.
  static void SaveResourceMachine(const engine::Scene& scene, const std::string& sceneName);
  /// Records of every active weapon station under "weapon_machines" + sceneName.
  static void SaveWeaponMachine(const engine::Scene& scene, const std::string& sceneName);

  /// Hands every resource machine to `handToPlayer` (so outputs finished while the game was
  /// closed reach the inventory), then applies the stored records to the stations.
  static void LoadResourceMachine(const engine::Scene& scene, const std::string& sceneName,
                                  const std::function<void(ResourceCraftMachine&)>& handToPlayer);
  /// The same for weapon machines; each station is configured for its stored level before its
  /// running part is applied.
  static void LoadWeaponMachine(const engine::Scene& scene, const std::string& sceneName,
                                const std::function<void(WeaponCraftMachine&)>& handToPlayer);
};
