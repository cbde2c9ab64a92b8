// Runs one game session: opens the data directory, builds the level's scene, drives frames,
// quits (which saves) and reports the summary line.
#pragma once

#include <optional>
#include <string>

#include "app/CommandLine.h"

struct RunSummary {
  std::string level;
  double gameSeconds = 0.0;
  double wallSeconds = 0.0;
  long long frames = 0;
  int tilesOpened = 0;
  bool won = false;
  /// Milliseconds from the process's start to the end of its first headless frame (when known).
  std::optional<double> firstFrameMs;
};

/// The summary as one line of compact JSON.
std::string SummaryJson(const RunSummary& summary);

/// Runs the game described by `cl`; returns the process exit status. Fatal errors print one line
/// on standard error and return 1.
int RunGame(const CommandLine& cl);
