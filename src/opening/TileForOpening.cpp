// One candidate for opening held by a hex-opening holder: the hidden tile it opens, the tiles
// that must be open before it is offered, and the resources it demands.
#include "opening/TileForOpening.h"

#include "opening/HiddenTile.h"
#include "planet/Tile.h"

Condition& TileForOpening::AddCondition(ResourceType type, int target) {
  conditions.push_back(std::make_unique<Condition>(type, target));
  return *conditions.back();
}

std::vector<Condition*> TileForOpening::GetCondition() {
  std::vector<Condition*> open;
  for (auto& condition : conditions)
    if (!condition->IsCompleted()) open.push_back(condition.get());
  return open;
}

std::vector<Condition*> TileForOpening::AllConditions() const {
  std::vector<Condition*> all;
  for (auto& condition : conditions) all.push_back(condition.get());
  return all;
}

Tile* TileForOpening::GetCacheTile() {
  if (!cacheTile && nextTile) cacheTile = nextTile->GetComponent<Tile>();
  return cacheTile.Get();
}

glm::vec3 TileForOpening::GetPositionTile() {
  // A closed tile shows its price on its cover, not buried in it.
  if (HiddenTile* hidden = nextTile.Get(); hidden && GetCacheTile()) return hidden->TopCenter();
  if (Tile* tile = GetCacheTile()) return tile->FaceCenter();
  if (HiddenTile* hidden = nextTile.Get()) return hidden->GetTransform().Position();
  return glm::vec3(0.0f);
}

glm::vec3 TileForOpening::GetTileUp() {
  if (Tile* tile = GetCacheTile()) return tile->GetTransform().Up();
  if (HiddenTile* hidden = nextTile.Get()) return hidden->GetTransform().Up();
  return glm::vec3(0.0f, 1.0f, 0.0f);
}

bool TileForOpening::IsCompleted() const {
  for (const auto& required : tilesForActivation)
    if (required && !required->Visibility()) return false;
  for (const auto& condition : conditions)
    if (!condition->IsCompleted()) return false;
  return true;
}

TileForOpeningState TileForOpening::GetState() const {
  TileForOpeningState state;
  for (const auto& condition : conditions) state.conditions.push_back(condition->GetState());
  return state;
}

void TileForOpening::SetState(const TileForOpeningState& state) {
  // The record cannot tell an absent list from an empty one; both leave the scene's conditions,
  // which is also what an empty stored list of a condition-free candidate amounts to.
  if (state.conditions.empty() || state.unread) return;
  std::vector<std::unique_ptr<Condition>> rebuilt;
  for (std::size_t i = 0; i < state.conditions.size(); ++i) {
    const ConditionState& stored = state.conditions[i];
    // A damaged member falls back on the authored condition at the same place; with none there,
    // a condition missing its kind or target is left out rather than made a free one.
    auto condition = i < conditions.size()
                         ? std::make_unique<Condition>(conditions[i]->GetResourceType(), conditions[i]->TargetValue())
                         : std::make_unique<Condition>();
    if (i >= conditions.size() &&
        (stored.unread & (ConditionState::kTypeUnread | ConditionState::kTargetUnread)))
      continue;
    if (i < conditions.size()) condition->SetActuallyValue(conditions[i]->ActuallyValue());
    condition->SetState(stored);
    rebuilt.push_back(std::move(condition));
  }
  conditions = std::move(rebuilt);
}
