// Proves a level winnable: the built-in player plays it headless, as a new player would.
#pragma once

#include <functional>
#include <string>

#include "app/LevelLoader.h"

struct LevelCheckResult {
  bool won = false;
  int opened = 0;
  int hidden = 0;
  double gameSeconds = 0.0;
  /// Set when the level could not be played at all (it does not load, no store could be made).
  std::string error;

  /// Won, with every hidden tile open.
  bool Passed() const { return error.empty() && won && opened == hidden; }
};

/// Game seconds the built-in player gets to win a level.
constexpr double kCheckSeconds = 7200.0;
/// Game seconds without a tile opening after which the check gives up early.
constexpr double kCheckStallSeconds = 900.0;

/// Plays `level` with the built-in player from a fresh temporary data directory (removed
/// afterwards), in 1/60 s frames, until it wins, `kCheckSeconds` pass or
/// `kCheckStallSeconds` pass without an opening. The autoplay's progress
/// lines go to `progress` (standard error when empty). Needs the assets root set; puts the log
/// level back and leaves no settings store or analytics outbox set.
LevelCheckResult CheckLevel(const LevelFile& level, const std::function<void(const std::string&)>& progress = {});
