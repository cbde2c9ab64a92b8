// A hidden tile's record.
#include "core/HiddenTileState.h"

#include "core/JsonFields.h"

// Converts a tile's record to a JSON object and back; both directions must use the same member
// names, or stored values are not found.
void to_json(nlohmann::ordered_json& j, const HiddenTileState& state) {
  j = nlohmann::ordered_json::object();
  j["id"] = state.id;
  j["visibility"] = state.visibility;
}

void from_json(const nlohmann::ordered_json& j, HiddenTileState& state) {
  JsonFields::Member(j, "id", state.id);
  JsonFields::Member(j, "visibility", state.visibility);
}
