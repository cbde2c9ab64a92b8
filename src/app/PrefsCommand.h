// The `hexplanet prefs` subcommand: lists and edits the settings store of a data directory.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

/// Where `prefs reset` asks for confirmation: the answer is read from `in` when `interactive`.
struct PrefsTerminal {
  std::istream& in;
  bool interactive = false;
};

/// Runs `list | get KEY | set KEY VALUE [--kind int|float|text] | delete KEY | reset [--yes]` (the
/// words after "prefs") on DIR/prefs.sqlite3. Returns 0 on success, 1 on a fatal error, a missing
/// key or a declined reset, 2 on a usage error (also reset without --yes when standard input is
/// not a terminal). Output goes to standard output, one error line to standard error.
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir);
/// The same, writing to `out` and `err`, with no terminal to ask.
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir,
                    std::ostream& out, std::ostream& err);
/// The same, asking on `terminal`.
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir,
                    std::ostream& out, std::ostream& err, const PrefsTerminal& terminal);
