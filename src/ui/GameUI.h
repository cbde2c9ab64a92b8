// The shared interface root: creates the HUD's views under its canvas when the scene is created.
#pragma once

#include "crafting/ResourceCraftStationMenuView.h"
#include "crafting/WeaponCraftStationMenuView.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/scene/Tracked.h"
#include "ui/InventoryResourcesView.h"
#include "ui/InventoryWeaponsView.h"

class GameUI : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> mainCanvas;
  engine::Template resourceCraftStationMenuViewPrefab;
  engine::Template weaponCraftStationMenuViewPrefab;
  engine::Template inventoryResourcesViewPrefab;
  engine::Template inventoryWeaponsViewPrefab;
  engine::Ref<ResourceCraftStationMenuView> resourceCraftStationMenuView;
  engine::Ref<WeaponCraftStationMenuView> weaponCraftStationMenuView;
  engine::Ref<InventoryResourcesView> inventoryResourcesView;
  engine::Ref<InventoryWeaponsView> inventoryWeaponsView;

  /// The first live interface root of the scene, or nullptr.
  static GameUI* Instance() { return instance_.Get(); }

  ResourceCraftStationMenuView* ResourceCraftStationMenu() const { return resourceCraftStationMenuView.Get(); }
  WeaponCraftStationMenuView* WeaponCraftStationMenu() const { return weaponCraftStationMenuView.Get(); }
  InventoryResourcesView* InventoryResources() const { return inventoryResourcesView.Get(); }
  InventoryWeaponsView* InventoryWeapons() const { return inventoryWeaponsView.Get(); }

 protected:
  void OnCreate() override;

 private:
  /// A copy of `prefab` under the canvas and its component T, or nullptr when the template is empty.
  template <class T>
  T* CreateView(const engine::Template& prefab, bool shown);

  static engine::Ref<GameUI> instance_;
};
