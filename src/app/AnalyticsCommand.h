// The `hexplanet analytics` subcommand: shows, sends or drops the analytics queue of a data directory.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/PrefsCommand.h"

/// Runs `status | flush | clear [--yes]` (the words after "analytics") on DIR/analytics.jsonl,
/// under the data directory's lock. Returns 0 on success, 1 on a fatal error, a failed or
/// refused flush or a declined clear, 2 on a usage error (also clear without --yes when
/// standard input is not a terminal). Output goes to `out`, problems to `err`.
int RunAnalyticsCommand(const std::vector<std::string>& args, const std::string& dataDir);
int RunAnalyticsCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                        std::ostream& err, const PrefsTerminal& terminal);
