// Where the machines find the two shared craft menus that the interface root creates.
#pragma once

#include "crafting/ResourceCraftStationMenuView.h"
#include "crafting/WeaponCraftStationMenuView.h"

class CraftMenus {
 public:
  /// The interface root registers its menus when it creates them (either may be nullptr).
  static void Register(ResourceCraftStationMenuView* resourceMenu, WeaponCraftStationMenuView* weaponMenu);
  /// The registered menu, or nullptr when none is registered or it is gone.
  static ResourceCraftStationMenuView* ResourceMenu();
  static WeaponCraftStationMenuView* WeaponMenu();
};
