// Stored form of one candidate for opening: its conditions in the candidate's order.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/ConditionState.h"

struct TileForOpeningState {
  std::vector<ConditionState> conditions;

  /// Candidates are matched by position inside their holder's record.
  std::string GetId() const { return {}; }
  static constexpr std::size_t kMaxConditions = 100;
  bool unread = false;  // the stored item could not be read: the candidate keeps its own (not stored)
};

void to_json(nlohmann::ordered_json& j, const TileForOpeningState& state);
void from_json(const nlohmann::ordered_json& j, TileForOpeningState& state);
