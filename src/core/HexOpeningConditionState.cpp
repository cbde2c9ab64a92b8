// Stored form of a hex-opening holder.
#include "core/HexOpeningConditionState.h"

#include "core/JsonFields.h"

// Converts a holder to a JSON object and back; the candidate list is written as a whole, so its
// order carries over to the record.
void to_json(nlohmann::ordered_json& j, const HexOpeningConditionState& state) {
  j = nlohmann::ordered_json::object();
  j["id"] = state.id;
  j["tilesForOpening"] = JsonFields::Write(state.tilesForOpening);
}

void from_json(const nlohmann::ordered_json& j, HexOpeningConditionState& state) {
  JsonFields::Member(j, "id", state.id);
  JsonFields::Member(j, "tilesForOpening", state.tilesForOpening);
}
