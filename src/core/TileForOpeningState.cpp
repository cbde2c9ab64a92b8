// Stored form of one candidate for opening.
#include "core/TileForOpeningState.h"

#include <string>

#include "core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const TileForOpeningState& state) {
  j = nlohmann::ordered_json::object();
  j["conditions"] = JsonFields::Write(state.conditions);
}

void from_json(const nlohmann::ordered_json& j, TileForOpeningState& state) {
  JsonFields::Member(j, "conditions", state.conditions);
  // Each condition becomes a line on the planet; a level authors a handful per candidate.
  if (state.conditions.size() > TileForOpeningState::kMaxConditions) {
    JsonFields::Report("member 'conditions': " + std::to_string(state.conditions.size()) +
                       " conditions, more than the " + std::to_string(TileForOpeningState::kMaxConditions) +
                       " a candidate may hold; the candidate keeps its own");
    // Dropping the rest would make the candidate cheaper: none of them is taken.
    state.conditions.clear();
    state.unread = true;
  }
}
