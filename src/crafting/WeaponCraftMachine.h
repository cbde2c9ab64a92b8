// Connects a weapon station to the player and the interface: one craft button per level, and after
// each finished task the station moves on to the next level's configuration until none is left.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "crafting/CraftMachine.h"
#include "crafting/CraftStationView.h"
#include "crafting/WeaponCraftStation.h"
#include "crafting/WeaponCraftStationConfig.h"
#include "crafting/WeaponCraftStationMenuView.h"
#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

class WeaponCraftMachine : public engine::Component, public CraftMachine {
 public:
  using Outputs = WeaponCraftStation::Outputs;

  // Set in the scene.
  std::vector<std::shared_ptr<const WeaponCraftStationConfig>> craftStationConfigs;  // level 0 first
  engine::Ref<WeaponCraftStation> craftStation;
  engine::Template interfaceViewPrefab;  // holds a CraftStationView
  engine::Ref<engine::SceneObject> interfaceViewSpawnPoint;
  int sizeCollectForAnimation = 5;

  engine::Transform& GetTransform() const override { return Component::GetTransform(); }

  /// Never registered twice; a re-subscribed callback moves to the end (after the upgrade).
  void SubscribeOnPikUpWeapon(const engine::Callback<const Outputs&>& callback);
  void UnsubscribeOnPikUpWeapon(const engine::Callback<const Outputs&>& callback);

  /// Passes the delivery to an active station (a refusal is logged); ignored once finished.
  void AddToWork(const Tariff& resources) override;
  /// Opens the menu unless the station is finished or working.
  void ShowMenuProducer(const ResourceCounts& counts) override;
  /// The button is clickable when the counts cover one task of the current level.
  void SetInteractable(const ResourceCounts& counts) override;
  void HiddenMenuProducer() override;
  /// Empty once finished.
  std::vector<ResourceType> GetInputResourceTypes() const override;
  int GetSizeCollectForAnimation() const override { return sizeCollectForAnimation; }

  CraftStationView* GetCraftStationView() const { return craftStationView.Get(); }
  WeaponCraftStationMenuView* GetMenuView() const { return menuView.Get(); }
  const WeaponCraftStationConfig* CurrentConfig() const { return craftStationConfig.get(); }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  engine::AddOrder addOrder_;
  void ApplyLevel();
  void InitConfig(const std::shared_ptr<const WeaponCraftStationConfig>& config);
  void UpdateCraftStationView(const std::vector<SpritePtr>& icons);
  void OpenMenu();
  void CloseMenu();
  void HandleUpgrade(const Outputs& outputs);
  void HandleOnClickCraftButton(MultiCraftButton* button);
  void HandleProcessingValueChange(float value);
  void HandleCountTasks(int count);
  int LevelCount() const { return static_cast<int>(craftStationConfigs.size()); }

  engine::Ref<CraftStationView> craftStationView;
  engine::Ref<WeaponCraftStationMenuView> menuView;
  bool isUserControl = false;
  bool levelApplied = false;       // the level was chosen (by a restored record or at start)
  bool upgradeSubscribed = false;
  std::shared_ptr<const WeaponCraftStationConfig> craftStationConfig;
};
