// Where the bundled levels and assets live: the installed share folder beside the program, else
// the source tree the program was built from.
#pragma once

#include <optional>
#include <string>
#include <vector>

/// The folders that may hold "levels/" and "assets/", in the order they are tried:
/// `<folder of exePath>/../share/hexplanet`, then `sourceDir` (when not empty).
std::vector<std::string> GameDataCandidates(const std::string& exePath, const std::string& sourceDir);

/// The first of `candidates` holding both "levels/" and "assets/"; nothing when none does, and
/// then `error` is one line naming every folder that was tried.
std::optional<std::string> FindGameData(const std::vector<std::string>& candidates, std::string& error);

/// FindGameData for this program (its own location, then the tree it was built from).
std::optional<std::string> FindInstallDir(std::string& error);

/// The bundled demo level under a data folder found above.
std::string DefaultLevelPath(const std::string& installDir);
