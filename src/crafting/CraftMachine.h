// What the player's character drives at any craft machine, whichever kind it is.
#pragma once

#include <map>
#include <vector>

#include "core/ITransform.h"
#include "core/Pair.h"
#include "core/ResourceType.h"
#include "engine/events/Event.h"

using Tariff = std::vector<Pair<ResourceType, int>>;
using ResourceCounts = std::map<ResourceType, int>;

class CraftMachine : public ITransform {
 public:
  /// Callbacks of the tariff event learn which machine raised it: standing in two machines'
  /// zones, the character pays the one whose menu was clicked.
  using TariffCallback = engine::Callback<CraftMachine&, const Tariff&>;

  /// The tariff event, raised when a craft button is clicked. Never registered twice; a
  /// re-subscribed callback moves to the end.
  void SubscribeOnSelectCraftTariff(const TariffCallback& callback) {
    OnSelectCraftTariff.Unsubscribe(callback);
    OnSelectCraftTariff.Subscribe(callback);
  }
  void UnsubscribeOnSelectCraftTariff(const TariffCallback& callback) {
    OnSelectCraftTariff.Unsubscribe(callback);
  }
  /// Delivers paid resources to the station.
  virtual void AddToWork(const Tariff& resources) = 0;
  /// The player arrived with these counts of the input kinds: open the menu.
  virtual void ShowMenuProducer(const ResourceCounts& counts) = 0;
  /// The player's counts changed: refresh the buttons (only while the menu is open).
  virtual void SetInteractable(const ResourceCounts& counts) = 0;
  /// The player left: close the menu.
  virtual void HiddenMenuProducer() = 0;
  /// The input kinds, in configuration order.
  virtual std::vector<ResourceType> GetInputResourceTypes() const = 0;
  /// Flying copies to show per paid input kind.
  virtual int GetSizeCollectForAnimation() const = 0;

 protected:
  engine::Event<CraftMachine&, const Tariff&> OnSelectCraftTariff;
};
