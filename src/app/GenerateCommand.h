// The `hexplanet generate` subcommand: makes a new planet, proves it winnable, writes it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/LevelCheck.h"
#include "app/LevelGenerator.h"

/// Sub-seeds tried before generation gives up on a seed.
constexpr int kGenerateTries = 20;

struct GenerateArgs {
  GenerateOptions options;
  std::string outPath;  // empty: standard output
  bool help = false;
};

/// "usage: hexplanet generate [--seed N] [--detail 2..4] [--size small|medium|large] [--out FILE]".
std::string GenerateUsageLine();

/// Parses the words after "generate". Throws UsageError (CommandLine.h).
GenerateArgs ParseGenerateArgs(const std::vector<std::string>& args);

struct GeneratedPlanet {
  std::string text;  // the level file's text
  int subSeed = 0;
  LevelCheckResult check;
};

using LevelChecker = std::function<LevelCheckResult(const LevelFile&, const std::function<void(const std::string&)>&)>;

/// Generates and checks sub-seeds 0, 1, ... until one passes `check` (the built-in player's
/// game by default); nothing after kGenerateTries failures. Stage lines and the autoplay's
/// progress go to `progress`. Needs the assets root set.
std::optional<GeneratedPlanet> GenerateCheckedPlanet(const GenerateOptions& options,
                                                     const std::function<void(const std::string&)>& progress,
                                                     const LevelChecker& check = CheckLevel);

/// Runs the subcommand; returns the exit status (0 written, 1 no winnable planet or a fatal error,
/// 2 a usage error).
int RunGenerateCommand(const std::vector<std::string>& args);
