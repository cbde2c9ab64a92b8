#include "app/InstallDir.h"

#include <filesystem>

#ifndef HEXPLANET_SOURCE_DIR
#define HEXPLANET_SOURCE_DIR ""
#endif

namespace fs = std::filesystem;

std::vector<std::string> GameDataCandidates(const std::string& exePath, const std::string& sourceDir) {
  std::vector<std::string> candidates;
  if (!exePath.empty())
    candidates.push_back((fs::path(exePath).parent_path().parent_path() / "share" / "hexplanet").string());
  if (!sourceDir.empty()) candidates.push_back(sourceDir);
  return candidates;
}

std::optional<std::string> FindGameData(const std::vector<std::string>& candidates, std::string& error) {
  std::error_code ec;
  for (const std::string& dir : candidates)
    if (fs::is_directory(fs::path(dir) / "levels", ec) && fs::is_directory(fs::path(dir) / "assets", ec))
      return dir;
  error = "no game data (levels/ and assets/) found in ";
  if (candidates.empty()) error += "any folder (the program's own location is unknown)";
  for (std::size_t i = 0; i < candidates.size(); ++i)
    error += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + candidates[i];
  return std::nullopt;
}

std::optional<std::string> FindInstallDir(std::string& error) {
  std::error_code ec;
  // The link names the real file, so a symbolic link to the program in another folder still works.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return FindGameData(GameDataCandidates(ec ? std::string() : exe.string(), HEXPLANET_SOURCE_DIR), error);
}

std::string DefaultLevelPath(const std::string& installDir) { return installDir + "/levels/demo.json"; }
