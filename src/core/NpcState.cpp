// Stored form of an NPC.
#include "core/NpcState.h"

#include "core/JsonFields.h"

// Writes and reads an NPC's record member by member. On reading, a missing, null or unfitting
// member leaves what `state` already holds.
void to_json(nlohmann::ordered_json& j, const NpcState& state) {
  j = nlohmann::ordered_json::object();
  j["id"] = state.id;
  j["conditions"] = JsonFields::Write(state.conditions);
  j["isCompleted"] = state.isCompleted;
}

void from_json(const nlohmann::ordered_json& j, NpcState& state) {
  JsonFields::Member(j, "id", state.id);
  JsonFields::Member(j, "conditions", state.conditions);
  JsonFields::Member(j, "isCompleted", state.isCompleted);
}
