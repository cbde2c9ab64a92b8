// A hidden tile's record: whether it is open. Loading builds it from a stored id of an opened tile.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

struct HiddenTileState {
  std::string id;  // the tile object's name
  bool visibility = false;  // the tile is open

  std::string GetId() const { return id; }
};

void to_json(nlohmann::ordered_json& j, const HiddenTileState& state);
void from_json(const nlohmann::ordered_json& j, HiddenTileState& state);
