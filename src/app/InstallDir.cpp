// Where the bundled levels and assets live: beside the sources the program was built from, or
// the working directory.
#include "app/InstallDir.h"

#include <filesystem>

std::string InstallDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The program sits in build/<flavour>/ of the tree it was built from.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
      if (fs::is_directory(dir / "levels", ec) && fs::is_directory(dir / "src", ec)) return dir.string();
  }
  return fs::current_path(ec).string();
}

std::string DefaultLevelPath() { return InstallDir() + "/levels/demo.json"; }
