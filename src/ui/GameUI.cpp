// The shared interface root: creates the HUD's views under its canvas when the scene is created.
#include "ui/GameUI.h"

#include "crafting/CraftMenus.h"
#include "engine/scene/Scene.h"
#include "engine/visual/InterfaceLayer.h"
#include "ui/hud/GameHud.h"

engine::Ref<GameUI> GameUI::instance_;

void GameUI::OnCreate() {
  // A second root in one scene still builds its views but is not the shared one.
  if (!instance_) instance_ = this;
  resourceCraftStationMenuView = CreateView<ResourceCraftStationMenuView>(resourceCraftStationMenuViewPrefab, false);
  inventoryResourcesView = CreateView<InventoryResourcesView>(inventoryResourcesViewPrefab, true);
  inventoryWeaponsView = CreateView<InventoryWeaponsView>(inventoryWeaponsViewPrefab, true);
  weaponCraftStationMenuView = CreateView<WeaponCraftStationMenuView>(weaponCraftStationMenuViewPrefab, false);
  // The machines borrow the shared root's menus.
  if (instance_ == this) CraftMenus::Register(resourceCraftStationMenuView.Get(), weaponCraftStationMenuView.Get());
  // The shared root's views are drawn on the screen by one panel (only in a window).
  if (instance_ == this && !GetComponent<GameHud>()) Object().AddComponent<GameHud>()->ui = this;
}

template <class T>
T* GameUI::CreateView(const engine::Template& prefab, bool shown) {
  if (!prefab.IsValid()) return nullptr;
  engine::Transform* parent = mainCanvas ? &mainCanvas->GetTransform() : &GetTransform();
  engine::SceneObject* copy = GetScene().Instantiate(prefab, parent);
  if (!copy) return nullptr;
  // A screen view: the world view leaves its texts and images to the HUD panel.
  engine::InterfaceLayer::Put(*copy);
  T* view = copy->GetComponentInChildren<T>(true);
  if (view) view->SetVisibility(shown);
  return view;
}
