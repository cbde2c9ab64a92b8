// Stored form of one candidate for opening.
#include "core/TileForOpeningState.h"

#include "core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const TileForOpeningState& state) {
  j = nlohmann::ordered_json::object();
  j["conditions"] = JsonFields::Write(state.conditions);
}

void from_json(const nlohmann::ordered_json& j, TileForOpeningState& state) {
  JsonFields::Member(j, "conditions", state.conditions);
}
