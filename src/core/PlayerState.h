// The player's record: the character's name and its inventory; shared by every scene.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "inventory/InventoryState.h"

struct PlayerState {
  std::string id;  // the player object's name; empty in a new game's default record
  InventoryState inventory;

  std::string GetId() const { return id; }
};

void to_json(nlohmann::ordered_json& j, const PlayerState& state);
void from_json(const nlohmann::ordered_json& j, PlayerState& state);
