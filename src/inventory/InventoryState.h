// The inventory's stored record: resource counts and tool levels, in the inventory's order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Pair.h"
#include "core/ResourceType.h"
#include "core/WeaponType.h"
#include "inventory/HolderMap.h"

struct InventoryState {
  std::vector<Pair<ResourceType, int>> resources;
  std::vector<Pair<WeaponType, int>> weapons;

  /// Both lists empty until the JSON reader fills them.
  InventoryState() = default;
  /// One pair per entry of the two plain maps, in their order.
  InventoryState(const std::vector<std::pair<ResourceType, int>>& resourceCounts,
                 const std::vector<std::pair<WeaponType, int>>& weaponLevels);
  /// One pair per holder with its current value, in the holders' order.
  InventoryState(const HolderMap<ResourceType>& resourceHolders, const HolderMap<WeaponType>& weaponHolders);

  /// The inventory is stored inside the player record and has no id of its own.
  std::string GetId() const { return {}; }

  /// A new game's inventory: eight resources at 0 (no WhiteEgg), then Axe, Pick and Sword at level 1.
  static InventoryState Default();
};

void to_json(nlohmann::ordered_json& j, const InventoryState& state);
void from_json(const nlohmann::ordered_json& j, InventoryState& state);
