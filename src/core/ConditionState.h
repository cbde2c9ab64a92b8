// Stored form of one resource condition: kind, target and amount delivered so far.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/ResourceType.h"

struct ConditionState {
  ResourceType resourceType{};
  int targetValue = 0;
  int actuallyValue = 0;  // committed so far, including resources still in flight
  /// Members a stored record could not give (missing or damaged), as the bits below; the
  /// condition keeps its own value for each. Not stored.
  std::uint8_t unread = 0;
  static constexpr std::uint8_t kTypeUnread = 1, kTargetUnread = 2, kActuallyUnread = 4;

  /// Conditions are matched by position, not by id.
  std::string GetId() const { return {}; }
};

void to_json(nlohmann::ordered_json& j, const ConditionState& state);
void from_json(const nlohmann::ordered_json& j, ConditionState& state);
