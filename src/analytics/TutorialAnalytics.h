// Follows a new player's first steps (collect wood, open the first tile, open the climber tile,
// get a plank) and sends a "tutorial" event at each; the step reached survives restarts.
#pragma once

#include <memory>
#include <string>

#include "analytics/WatchedTile.h"
#include "core/StoredIntValue.h"
#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"

class Inventory;

class TutorialAnalytics : public engine::Component {
 public:
  enum class Step { none = 0, get_resource_wood = 1, open_new_tile = 2, open_climber = 3, buy_plank = 4 };
  /// The enum name of a step ("get_resource_wood"); the number itself for one out of range.
  static std::string StepName(int step);

  WatchedTile firstOpenTile;
  WatchedTile climberTile;
  int targetCollectionWoodQuantity = 10;

  /// The hand-off at the end of the game manager's start: watches the player's inventory from the
  /// stored step on. `alive` is the inventory owner's life token (empty: assumed to outlive this).
  void InitTutorialAnalytics(Inventory& playerInventory, std::weak_ptr<char> alive = {});

  /// The last step reached, as stored.
  int CurrentStep() { return tutorialStep.Value(); }
  /// Wood collected towards the first step, as stored.
  int CollectedWood() { return collectionWoodQuantity.Value(); }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnDestroyed() override;

 private:
  engine::AddOrder addOrder_;
  void InitListenerNextStep(int s);
  void ChangeTutorialStep(int v);
  /// Completes the current step at once when it waits for a tile that is already open; the
  /// finished step's event is sent first, so the events keep their order.
  void CompleteOpenedStep();
  void HandleWoodChanged(int value);
  void HandleFirstTileOpened();
  void HandleClimberTileOpened();
  void HandlePlankChanged(int value);
  void SendStep(Step step);
  bool InventoryExists() const;
  void StopListening();

  Inventory* player = nullptr;  // the player's inventory
  std::weak_ptr<char> playerAlive_;
  bool playerTracked_ = false;
  bool listeningWood_ = false;
  bool listeningPlank_ = false;
  StoredIntValue tutorialStep{"TutorialAnalytics.step", 0, 0, static_cast<int>(Step::buy_plank)};
  StoredIntValue collectionWoodQuantity{"TutorialAnalytics.get_resource_wood", 0, 0, 1000000000};
  int currentWoodValue = 0;
};
