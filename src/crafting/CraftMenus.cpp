// Where the machines find the two shared craft menus.
#include "crafting/CraftMenus.h"

namespace {
// Two file-wide references hold the menus of the latest Register call, which replaces both
// together, so passing nullptr for one clears the menu registered there before.
engine::Ref<ResourceCraftStationMenuView> g_resourceMenu;
engine::Ref<WeaponCraftStationMenuView> g_weaponMenu;
}  // namespace

void CraftMenus::Register(ResourceCraftStationMenuView* resourceMenu, WeaponCraftStationMenuView* weaponMenu) {
  g_resourceMenu = resourceMenu;
  g_weaponMenu = weaponMenu;
}

ResourceCraftStationMenuView* CraftMenus::ResourceMenu() { return g_resourceMenu.Get(); }

WeaponCraftStationMenuView* CraftMenus::WeaponMenu() { return g_weaponMenu.Get(); }
