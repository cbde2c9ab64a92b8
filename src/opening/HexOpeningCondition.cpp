// A hex-opening holder: stands on one hex and offers candidates for opening the hidden tiles next
// to it, shows their input places and condition groups, and says when a candidate is complete.
#include "opening/HexOpeningCondition.h"

#include <algorithm>
#include <stdexcept>

#include <glm/geometric.hpp>

#include "core/StateIdError.h"
#include "engine/events/Registry.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "planet/Tile.h"

// Takes a candidate from choice to opening: those whose next tile is closed are offered,
// ShowInputPlace builds their visuals and watches their conditions, an event is raised when the
// last units arrive, and Open clears it all and reveals the tile. Three maps keyed by candidate
// pointer hold what is shown and watched. Candidates are held by unique_ptr, so those keys stay
// valid when the vector grows. Raising the event does not open the tile by itself; Open has to be
// called for that.
TileForOpening& HexOpeningCondition::AddTileForOpening() {
  tileForOpenings.push_back(std::make_unique<TileForOpening>());
  return *tileForOpenings.back();
}

std::vector<TileForOpening*> HexOpeningCondition::GetTileForOpeningForActivation(
    const std::vector<HiddenTile*>& closedTiles) const {
  auto closed = [&closedTiles](const HiddenTile* tile) {
    return tile && std::find(closedTiles.begin(), closedTiles.end(), tile) != closedTiles.end();
  };
  std::vector<TileForOpening*> candidates;
  for (const auto& candidate : tileForOpenings) {
    if (!closed(candidate->GetTile())) continue;
    bool blocked = false;
    // An empty required reference counts as not closed, so it never blocks; the same test on an
    // empty next tile above drops the candidate.
    for (const auto& required : candidate->GetTilesForActivation()) blocked = blocked || closed(required.Get());
    if (!blocked) candidates.push_back(candidate.get());
  }
  return candidates;
}

void HexOpeningCondition::ShowInputPlace(const engine::Template& inputPlacePrefab,
                                         const engine::Template& groupConditionViewPrefab,
                                         TileForOpening* t) {
  if (!t) return;
  if (tileForOpeningToInputPlace.count(t)) {
    engine::Log::Error("HexOpeningCondition " + Name() + ": the candidate already shows an input place");
    return;
  }
  engine::SceneObject* placeObject = GetScene().Instantiate(inputPlacePrefab, &GetTransform());
  InputPlace* place = placeObject->GetComponent<InputPlace>();
  if (!place) {
    engine::Log::Error("HexOpeningCondition " + Name() + ": the input place template has no InputPlace");
    place = placeObject->AddComponent<InputPlace>();
  }

  // Without a planet tile on the holder, its own placement stands in for the hex.
  const Tile* hex = GetComponent<Tile>();
  if (!hex) engine::Log::Error("HexOpeningCondition " + Name() + " stands on no tile");
  const engine::Transform& hexTransform = hex ? hex->GetTransform() : GetTransform();
  const glm::vec3 hexCenter = hex ? hex->FaceCenter() : GetTransform().Position();
  const glm::vec3 nextPosition = t->GetTile() ? t->GetTile()->GetTransform().Position() : hexTransform.Position();
  const glm::vec3 dir = nextPosition - hexTransform.Position();
  const glm::vec3 up = hexTransform.Up();
  // Drops the part of the direction along the hex's up, because on a curved planet the
  // neighbouring tile lies off this hex's plane.
  const glm::vec3 flat = engine::math::ProjectOnPlane(dir, up);
  // Half the way to the next tile, less half the place's world x scale: for tiles 2.0 apart and a
  // scale of 0.4 this is 1.0 - 0.2 = 0.8, short of the midpoint between the two hexes.
  const float offset = glm::length(dir) * 0.5f - placeObject->GetTransform().LossyScale().x * 0.5f;
  const float flatLength = glm::length(flat);
  // Without a next tile the direction is zero; keeping it zero avoids a division giving NaN and
  // leaves the place at the hex centre.
  const glm::vec3 towards = flatLength > 0.0f ? flat / flatLength : glm::vec3(0.0f);

  engine::Transform& pt = placeObject->GetTransform();
  pt.SetPosition(hexCenter + towards * offset);
  pt.SetRotation(engine::math::LookRotation(flat, up));
  // A tiny lift along the holder's own y axis, applied after SetPosition, which would otherwise
  // overwrite it.
  pt.SetLocalPosition(pt.LocalPosition() + glm::vec3(0.0f, 0.001f, 0.0f));
  tileForOpeningToInputPlace[t] = place;
  place->Init(t, [t] { return t->GetTileFaceCenter(); }, [t] { return t->GetTileUp(); });

  engine::SceneObject* groupObject = GetScene().Instantiate(groupConditionViewPrefab, t->GetTileFaceCenter(),
                                                            glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &GetTransform());
  if (auto* group = groupObject->GetComponent<GroupConditionView>()) {
    tileForOpeningToGroupConditionView[t] = group;
    group->Init(t->AllConditions());
  } else {
    engine::Log::Error("HexOpeningCondition " + Name() + ": the condition group template has no GroupConditionView");
    GetScene().Destroy(groupObject);
  }
  InitObserverConditions(t);
}

// Each handler is stored beside a tracked reference to its value: the handler is needed to
// unsubscribe, and the reference lets that step be skipped if the condition is gone. The handlers
// capture this, so they must be removed before the holder goes.
void HexOpeningCondition::InitObserverConditions(TileForOpening* t) {
  std::vector<Watch>& list = watches[t];
  for (Condition* condition : t->AllConditions()) {
    engine::Callback<int> handler(
        [this, t, condition](int value) { HandleConditionValueChange(t, condition, value); });
    condition->CurrentValue().SubscribeValueChanged(handler);
    list.push_back({engine::Ref<ObservableValue<int>>(&condition->CurrentValue()), handler});
  }
}

void HexOpeningCondition::DeInitObserverConditions(TileForOpening* t) {
  auto it = watches.find(t);
  if (it == watches.end()) return;
  for (Watch& watch : it->second)
    if (ObservableValue<int>* value = watch.value.Get()) value->UnsubscribeValueChanged(watch.handler);
  watches.erase(it);
}

// The first test looks at units arrived, the second at whether the candidate's GetCondition list
// is empty. With a target of 5, a value of 3 or 4 raises nothing, and 5 raises the event only if
// that list has nothing left.
void HexOpeningCondition::HandleConditionValueChange(TileForOpening* t, Condition* condition, int newValue) {
  if (newValue == condition->TargetValue() && t->GetCondition().empty()) OnAllConditionsMet.Raise(this, t);
}

// Each lookup tolerates a missing entry, so a candidate that was never shown simply has its tile
// opened. Erasing the entries lets ShowInputPlace accept the candidate again.
void HexOpeningCondition::Open(TileForOpening* t) {
  if (!t) return;
  DeInitObserverConditions(t);
  if (auto it = tileForOpeningToInputPlace.find(t); it != tileForOpeningToInputPlace.end()) {
    if (InputPlace* place = it->second.Get()) GetScene().Destroy(&place->Object());
    tileForOpeningToInputPlace.erase(it);
  }
  if (auto it = tileForOpeningToGroupConditionView.find(t); it != tileForOpeningToGroupConditionView.end()) {
    if (GroupConditionView* group = it->second.Get()) GetScene().Destroy(&group->Object());
    tileForOpeningToGroupConditionView.erase(it);
  }
  if (HiddenTile* next = t->GetTile()) next->SetVisibility(true);
}

InputPlace* HexOpeningCondition::GetInputPlace(TileForOpening* t) const {
  auto it = tileForOpeningToInputPlace.find(t);
  return it == tileForOpeningToInputPlace.end() ? nullptr : it->second.Get();
}

GroupConditionView* HexOpeningCondition::GetGroupConditionView(TileForOpening* t) const {
  auto it = tileForOpeningToGroupConditionView.find(t);
  return it == tileForOpeningToGroupConditionView.end() ? nullptr : it->second.Get();
}

// Candidates are written in vector order and SetState matches them by index, so reordering them
// would give stored amounts to the wrong candidate.
HexOpeningConditionState HexOpeningCondition::GetState() const {
  HexOpeningConditionState state;
  state.id = Name();
  for (const auto& candidate : tileForOpenings) state.tilesForOpening.push_back(candidate->GetState());
  return state;
}

void HexOpeningCondition::SetState(const HexOpeningConditionState& state) {
  // No stored candidates reads as no record at all, which is applied without the id check.
  if (state.tilesForOpening.empty()) return;
  StateIdError::Check(state.id, StateOwnerKind::HexOpeningCondition, Name());
  // With 5 stored and 3 present, the first 3 are applied and the error reports 2; with fewer
  // stored, the remaining candidates are left as they are.
  const std::size_t fits = std::min(state.tilesForOpening.size(), tileForOpenings.size());
  for (std::size_t i = 0; i < fits; ++i) tileForOpenings[i]->SetState(state.tilesForOpening[i]);
  if (state.tilesForOpening.size() > tileForOpenings.size())
    throw std::runtime_error("HexOpeningCondition '" + Name() + "' has " + std::to_string(tileForOpenings.size()) +
                             " candidates; the stored " + std::to_string(state.tilesForOpening.size() - fits) +
                             " beyond them are skipped");
}

void HexOpeningCondition::OnDestroyed() {
  std::vector<TileForOpening*> watched;
  // The keys are copied first because DeInitObserverConditions erases from watches, which would
  // invalidate the iterator of a loop over it.
  for (auto& [candidate, list] : watches) watched.push_back(candidate);
  for (TileForOpening* candidate : watched) DeInitObserverConditions(candidate);
}

void HexOpeningCondition::OnActivated() { engine::Registry<HexOpeningCondition>::Of(GetScene()).Join(this, addOrder_); }

void HexOpeningCondition::OnDeactivated() {
  engine::Registry<HexOpeningCondition>::Of(GetScene()).Leave(this, addOrder_);
}
