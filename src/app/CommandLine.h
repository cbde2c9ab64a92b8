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
  engine::LogLevel logLevel = engine::LogLevel::Info;      // the console
  engine::LogLevel fileLogLevel = engine::LogLevel::Info;  // DIR/hexplanet.log
  bool help = false;
  bool version = false;
  /// Set when the word "prefs" is given: the words that are the subcommand's own (the program's
  /// options may stand before or after "prefs").
  std::optional<std::vector<std::string>> prefsArgs;
  /// The same for the word "analytics".
  std::optional<std::vector<std::string>> analyticsArgs;
  /// Set when the first word is "generate": the words after it.
  std::optional<std::vector<std::string>> generateArgs;
};

/// Thrown for a usage error; the message is the one line to print.
struct UsageError {
  std::string message;
};

/// Game time a headless run plays when --seconds is not given.
constexpr double kDefaultHeadlessSeconds = 60.0;

/// Parses argv (without the program name). Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

/// Checks what the options name on disk before anything is played (a screenshot's folder must
/// exist and be writable). Throws UsageError.
void CheckCommandLinePaths(const CommandLine& cl);

/// `$XDG_DATA_HOME/hexplanet`, else `~/.local/share/hexplanet`.
std::string DefaultDataDir();

/// The text printed for --help: every option with its default, the prefs commands, the controls.
std::string UsageText();

/// "hexplanet <version>".
std::string VersionText();

/// The version alone ("0.1.0"), as analytics events carry it.
std::string GameVersionNumber();
