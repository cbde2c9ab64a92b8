// The player's record.
#include "core/PlayerState.h"

#include <nlohmann/json.hpp>

#include "core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const PlayerState& state) {
  j = nlohmann::ordered_json::object();
  j["id"] = state.id;
  j["inventory"] = JsonFields::Write(state.inventory);
}

void from_json(const nlohmann::ordered_json& j, PlayerState& state) {
  JsonFields::Member(j, "id", state.id);
  // Without an inventory nothing the player had is known; the game writes one every time.
  auto it = j.find("inventory");
  if (it == j.end() || it->is_null())
    JsonFields::Report("no inventory in the player record");
  else
    JsonFields::Read(*it, state.inventory, "inventory");
}
