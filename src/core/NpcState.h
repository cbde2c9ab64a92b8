// Stored form of an NPC: its conditions in the NPC's order and whether it is satisfied.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/ConditionState.h"

struct NpcState {
  std::string id;  // the NPC object's name
  std::vector<ConditionState> conditions;
  bool isCompleted = false;

  std::string GetId() const { return id; }
};

void to_json(nlohmann::ordered_json& j, const NpcState& state);
void from_json(const nlohmann::ordered_json& j, NpcState& state);
