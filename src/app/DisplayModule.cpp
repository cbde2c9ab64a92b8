/*
 * Finds the shared library holding the window and drawing code, opens it and asks its entry
 * function for the DisplayModule object. Candidate paths are tried in order, and the first that
 * exists decides the outcome: if it fails to load or is refused, later ones are not tried. A
 * success is remembered for the process, while a failure is not, so another call searches again.
 */
#include "app/DisplayModule.h"
#include "app/ModuleFiles.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#ifndef HEXPLANET_VERSION
#define HEXPLANET_VERSION ""
#endif

namespace fs = std::filesystem;

using ModuleEntry = DisplayModule* (*)(int abi, const char* version);

DisplayModule* LoadDisplayModule(std::string& error) {
  static DisplayModule* loaded = nullptr;
  if (loaded) return loaded;
  std::error_code ec;
  const std::vector<std::string> candidates = ModuleCandidates(kDisplayModuleFile);
  std::string tried;
  for (const std::string& path : candidates) {
    if (!fs::exists(path, ec)) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    // Loaded for good: its code stays in use until the process ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = ::dlerror();
      error = "cannot load the display module " + path + ": " + (why ? why : "unknown error");
      return nullptr;
    }
    auto entry = reinterpret_cast<ModuleEntry>(::dlsym(handle, "hexplanet_display_module"));
    // A missing symbol and an entry that returns null end alike: the library is closed again.
    loaded = entry ? entry(kDisplayModuleAbi, HEXPLANET_VERSION) : nullptr;
    if (!loaded) {
      ::dlclose(handle);
      error = "the display module " + path + " belongs to another build of the program";
    }
    return loaded;
  }
  // Reached only when no candidate existed.
  error = "no display module (" + std::string(kDisplayModuleFile) + ") found in " +
          (tried.empty() ? std::string("any folder (the program's own location is unknown)") : tried);
  return nullptr;
}
