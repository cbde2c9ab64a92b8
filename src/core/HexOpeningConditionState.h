// Stored form of a hex-opening holder: its candidates in the holder's order.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/TileForOpeningState.h"

struct HexOpeningConditionState {
  std::string id;  // the holder object's name
  std::vector<TileForOpeningState> tilesForOpening;

  std::string GetId() const { return id; }
};

void to_json(nlohmann::ordered_json& j, const HexOpeningConditionState& state);
void from_json(const nlohmann::ordered_json& j, HexOpeningConditionState& state);
