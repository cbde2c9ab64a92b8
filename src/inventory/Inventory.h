// The player's resources and tool levels, each an observable count that the HUD follows.
#pragma once

#include <string>
#include <vector>

#include "core/ObservableValue.h"
#include "core/Pair.h"
#include "core/ResourceType.h"
#include "core/StateSerializable.h"
#include "core/WeaponType.h"
#include "inventory/HolderMap.h"
#include "inventory/InventoryState.h"

class Inventory : public StateSerializable<InventoryState> {
 public:
  Inventory() = default;
  Inventory(const Inventory&) = delete;
  Inventory& operator=(const Inventory&) = delete;

  /// The kind's count; a kind never held gets a 0 holder, which stays the same object from then on.
  ObservableValue<int>& GetResourcesByType(ResourceType type);
  /// Adds `amount` (negative takes); counts may go below zero.
  void AddResourceByType(ResourceType type, int amount);
  /// The tool's level (0: not owned); created at 0 when absent, like resources.
  ObservableValue<int>& GetWeaponLevelByType(WeaponType type);
  void SetWeaponLevel(WeaponType type, int level);

  /// A new record of every holder's value, in the order the kinds were added.
  InventoryState GetState() const override;
  /// Adds one holder per listed kind, resources first, for a fresh inventory. Throws
  /// std::invalid_argument, with nothing applied, when a kind is listed twice or already held.
  void SetState(const InventoryState& state) override;
  /// The inventory lives inside the player record and has no id.
  std::string GetId() const override { return {}; }

  /// True when every pair's amount is held; takes nothing. At the first shortfall it logs the
  /// warning "Недостаточно ресурсов $<kind> $<held> < $<needed>" and returns false.
  bool CheckApplyTariff(const std::vector<Pair<ResourceType, int>>& tariff);

 private:
  HolderMap<ResourceType> resources;
  HolderMap<WeaponType> weapons;
};
