/*
 * Turns a module's file name into the paths to try, in order of preference, working from the
 * running program's own folder as Linux reports it through /proc/self/exe.
 */
#include "app/ModuleFiles.h"

#include <filesystem>

#ifndef HEXPLANET_LIB_FROM_BIN
#define HEXPLANET_LIB_FROM_BIN "../lib"
#endif

namespace fs = std::filesystem;

std::vector<std::string> ModuleCandidates(const char* moduleFile) {
  std::vector<std::string> candidates;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return candidates;
  const fs::path bin = exe.parent_path();
  candidates.push_back((bin / moduleFile).string());
  candidates.push_back((bin / HEXPLANET_LIB_FROM_BIN / "hexplanet" / moduleFile).lexically_normal().string());
  return candidates;
}
