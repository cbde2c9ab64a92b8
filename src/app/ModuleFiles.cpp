#include "app/ModuleFiles.h"

#include <filesystem>

namespace fs = std::filesystem;

std::vector<std::string> ModuleCandidates(const std::string& exePath, const std::string& libFromBin,
                                          const char* moduleFile) {
  std::vector<std::string> candidates;
  if (exePath.empty()) return candidates;
  const fs::path bin = fs::path(exePath).parent_path();
  candidates.push_back((bin / moduleFile).string());
  candidates.push_back((bin / libFromBin / "hexplanet" / moduleFile).lexically_normal().string());
  return candidates;
}
