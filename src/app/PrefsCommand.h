// The `hexplanet prefs` subcommand: lists and edits the settings store of a data directory.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

/// Runs `list | get KEY | set KEY VALUE [--kind int|float|text] | delete KEY | reset` (the words
/// after "prefs") on DIR/prefs.sqlite3. Returns 0 on success, 1 on a fatal error or a missing key,
/// 2 on a usage error. Output goes to standard output, one error line to standard error.
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir);
/// The same, writing to `out` and `err`.
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir,
                    std::ostream& out, std::ostream& err);
