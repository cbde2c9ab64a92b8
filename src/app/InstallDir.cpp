/*
 * Finds the folder with the game's data by listing candidate folders and taking the first that has
 * the expected subfolders. The program's path comes from the Linux /proc link, and a failure is
 * reported as text, not thrown.
 */
#include "app/InstallDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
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

namespace {

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<std::string> FindGameData(const std::vector<std::string>& candidates, std::string& error) {
  for (const std::string& dir : candidates)
    if (IsFolder(dir + "/levels") && IsFolder(dir + "/assets")) return dir;
  error = "no game data (levels/ and assets/) found in ";
  if (candidates.empty()) error += "any folder (the program's own location is unknown)";
  // Three candidates a, b and c read "a, b or c".
  for (std::size_t i = 0; i < candidates.size(); ++i)
    error += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + candidates[i];
  return std::nullopt;
}

std::optional<std::string> FindInstallDir(std::string& error) {
  // The link names the real file, so a symbolic link to the program in another folder still works.
  char exe[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe);
  // readlink adds no terminating zero and cuts a long path silently, so a result that fills the
  // buffer is treated as unknown. The empty path then leaves only the source folder to try.
  const std::string exePath = length > 0 && static_cast<std::size_t>(length) < sizeof exe
                                  ? std::string(exe, static_cast<std::size_t>(length))
                                  : std::string();
  return FindGameData(GameDataCandidates(exePath, HEXPLANET_SOURCE_DIR), error);
}

std::string DefaultLevelPath(const std::string& installDir) { return installDir + "/levels/demo.json"; }
