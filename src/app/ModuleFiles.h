// Where the program looks for its modules (the display side, the physics backend).
#pragma once

#include <string>
#include <vector>

/// Beside the program (a build folder), then the installed lib folder `<program's folder>/<lib>/hexplanet`
/// (`<lib>` as installed, relative to the program's folder); empty when the program's own path is unknown.
std::vector<std::string> ModuleCandidates(const char* moduleFile);
