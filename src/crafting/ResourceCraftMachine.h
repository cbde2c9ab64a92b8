// Connects a resource station to the player and the interface: its view, its menu of a minimal and
// a maximal craft button, and the tariffs those buttons ask for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "crafting/CraftMachine.h"
#include "crafting/CraftStationView.h"
#include "crafting/ResourceCraftStation.h"
#include "crafting/ResourceCraftStationConfig.h"
#include "crafting/ResourceCraftStationMenuView.h"
#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

class ResourceCraftMachine : public engine::Component, public CraftMachine {
 public:
  using Outputs = ResourceCraftStation::Outputs;

  // Set in the scene.
  std::shared_ptr<const ResourceCraftStationConfig> craftStationConfig;
  engine::Ref<ResourceCraftStation> craftStation;
  engine::Template interfaceViewPrefab;                 // holds a CraftStationView
  engine::Ref<engine::SceneObject> interfaceViewSpawnPoint;
  int valueOutputResourceByAds = 0;                     // kept for level files; nothing reads it
  int sizeCollectForAnimation = 5;
  float minimumPercentage = 0.1f;                       // share of the affordable tasks the minimal button offers

  engine::Transform& GetTransform() const override { return Component::GetTransform(); }

  /// Never registered twice; a re-subscribed callback moves to the end.
  void SubscribeOnPikUpResources(const engine::Callback<const Outputs&>& callback);
  void UnsubscribeOnPikUpResources(const engine::Callback<const Outputs&>& callback);

  /// Passes the delivery to the station; a refusal is logged.
  void AddToWork(const Tariff& resources) override;
  void ShowMenuProducer(const ResourceCounts& counts) override;
  /// Offers the minimal and the maximal number of tasks the counts afford (at least one each),
  /// clickable only when at least one task is affordable.
  void SetInteractable(const ResourceCounts& counts) override;
  void HiddenMenuProducer() override;
  std::vector<ResourceType> GetInputResourceTypes() const override;
  int GetSizeCollectForAnimation() const override { return sizeCollectForAnimation; }

  CraftStationView* GetCraftStationView() const { return craftStationView.Get(); }
  /// The menu while it is open, else nullptr.
  ResourceCraftStationMenuView* GetMenuView() const { return menuView.Get(); }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnCreate() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  engine::AddOrder addOrder_;
  void CreateCraftStationView(const std::vector<SpritePtr>& icons);
  void OpenMenu();
  void CloseMenu();
  void UpdateProgressVisibility();
  static void SetButtonTasks(MultiCraftButton* button, const ResourceCraftStationConfig& config, int tasks,
                             bool interactable);
  void HandleOnClickCraftButton(MultiCraftButton* button);
  void HandleProcessingValueChange(float value);
  void HandleCountTasks(int count);

  engine::Ref<CraftStationView> craftStationView;
  engine::Ref<ResourceCraftStationMenuView> menuView;
};
