// The program's command line: options of a game run, or the prefs subcommand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/log/Log.h"

struct CommandLine {
  bool headless = false;
  bool autoplay = false;
  std::string levelPath;           // empty: the bundled demo level
  std::string dataDir;             // resolved default when not given
  std::optional<double> seconds;   // quit after this much game time
  std::uint32_t seed = 1;
  std::string screenshotPath;
  engine::LogLevel logLevel = engine::LogLevel::Info;
  bool help = false;
  /// Set when the first word is "prefs": the words after it.
  std::optional<std::vector<std::string>> prefsArgs;
};

/// Thrown for a usage error; the message is the one line to print.
struct UsageError {
  std::string message;
};

/// Parses argv (without the program name). Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

/// `$XDG_DATA_HOME/hexplanet`, else `~/.local/share/hexplanet`.
std::string DefaultDataDir();

/// The usage text printed for --help.
std::string UsageText();
