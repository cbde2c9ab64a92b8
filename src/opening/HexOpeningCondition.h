// A hex-opening holder: stands on one hex and offers candidates for opening the hidden tiles next
// to it, shows their input places and condition groups, and says when a candidate is complete.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/HexOpeningConditionState.h"
#include "core/ObservableValue.h"
#include "core/StateSerializable.h"
#include "engine/events/AddOrder.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/scene/Tracked.h"
#include "opening/GroupConditionView.h"
#include "opening/HiddenTile.h"
#include "opening/InputPlace.h"
#include "opening/TileForOpening.h"

class HexOpeningCondition : public engine::Component, public StateSerializable<HexOpeningConditionState> {
 public:
  using AllConditionsMetCallback = engine::Callback<HexOpeningCondition*, TileForOpening*>;

  /// The candidates, in the stored order.
  std::vector<std::unique_ptr<TileForOpening>> tileForOpenings;

  /// Appends an authored candidate; returns it.
  TileForOpening& AddTileForOpening();

  /// The candidates, in order, whose next tile is among `closedTiles` and none of whose required
  /// tiles is; a candidate without a next tile never qualifies.
  std::vector<TileForOpening*> GetTileForOpeningForActivation(const std::vector<HiddenTile*>& closedTiles) const;
  /// Puts an input place on this hex's edge facing the candidate's tile, a condition group above
  /// that tile, and starts watching the candidate's conditions. A candidate already shown is
  /// refused with an error line.
  void ShowInputPlace(const engine::Template& inputPlacePrefab, const engine::Template& groupConditionViewPrefab,
                      TileForOpening* tileForOpening);
  /// Stops watching the candidate, removes its input place and group, and opens its next tile.
  void Open(TileForOpening* tileForOpening);
  /// At least one input place is shown.
  bool HasActiveInputPlace() const { return !tileForOpeningToInputPlace.empty(); }
  /// The input place shown for a candidate, or nullptr.
  InputPlace* GetInputPlace(TileForOpening* tileForOpening) const;
  /// The condition group shown for a candidate, or nullptr.
  GroupConditionView* GetGroupConditionView(TileForOpening* tileForOpening) const;

  void SubscribeOnAllConditionsMet(AllConditionsMetCallback callback) { OnAllConditionsMet.Subscribe(std::move(callback)); }
  void UnsubscribeOnAllConditionsMet(const AllConditionsMetCallback& callback) { OnAllConditionsMet.Unsubscribe(callback); }
  std::size_t AllConditionsMetSubscriberCount() const { return OnAllConditionsMet.Count(); }

  HexOpeningConditionState GetState() const override;
  /// A record without candidates changes nothing; otherwise throws StateIdError for another
  /// holder's record, else applies the i-th stored candidate to the i-th candidate. Stored candidates beyond the scene's are skipped, and said so by throwing
  /// std::runtime_error after the others are applied.
  void SetState(const HexOpeningConditionState& state) override;
  std::string GetId() const override { return Name(); }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnDestroyed() override;

 private:
  engine::AddOrder addOrder_;
  void InitObserverConditions(TileForOpening* tileForOpening);
  void DeInitObserverConditions(TileForOpening* tileForOpening);
  void HandleConditionValueChange(TileForOpening* tileForOpening, Condition* condition, int newValue);

  struct Watch {
    engine::Ref<ObservableValue<int>> value;
    engine::Callback<int> handler;
  };

  std::map<TileForOpening*, engine::Ref<InputPlace>> tileForOpeningToInputPlace;
  std::map<TileForOpening*, engine::Ref<GroupConditionView>> tileForOpeningToGroupConditionView;
  std::map<TileForOpening*, std::vector<Watch>> watches;
  engine::Event<HexOpeningCondition*, TileForOpening*> OnAllConditionsMet;
};
