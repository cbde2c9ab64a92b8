// Where the program looks for its modules (the display side, the physics backend).
#pragma once

#include <string>
#include <vector>

/// Beside the program (a build folder), then the installed lib folder
/// `<program's folder>/<libFromBin>/hexplanet`; empty when the program's own path is unknown.
std::vector<std::string> ModuleCandidates(const std::string& exePath, const std::string& libFromBin,
                                          const char* moduleFile);
