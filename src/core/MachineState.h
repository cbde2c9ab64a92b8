// Stored form of a craft station: the task in hand, the queue and when it was saved.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

struct MachineState {
  std::string id;               // the station object's name
  float processingValue = 0.0f;  // progress of the task in hand
  int countTasks = 0;           // tasks queued
  std::int64_t startTime = 0;   // local clock at saving, ticks of 100 ns since 0001-01-01
  bool isRun = false;           // the station was working
  int level = 0;                // a weapon station's level (0 for resource stations)
  bool active = false;          // a weapon station's active flag (true for resource stations)
  /// Members a stored record could not give (missing, damaged or out of range), as the bits
  /// below; the station keeps its own for each. Not stored.
  std::uint8_t unread = 0;
  static constexpr std::uint8_t kStartTimeUnread = 1, kLevelUnread = 2, kActiveUnread = 4;
  /// The latest clock time a record may hold: 9999-12-31 23:59:59.9999999.
  static constexpr std::int64_t kLatestTicks = 3155378975999999999;
  /// More queued tasks than anyone can pay for; their payout would overflow.
  static constexpr int kMostTasks = 1000000;

  std::string GetId() const { return id; }
};

void to_json(nlohmann::ordered_json& j, const MachineState& state);
void from_json(const nlohmann::ordered_json& j, MachineState& state);
