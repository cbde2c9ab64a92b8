// Runs the game binary in a child process and collects its exit status and output (tests only).
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs HEXPLANET_BINARY with `args` (no shell involved); `env` entries are NAME=VALUE additions.
/// With `unprivileged`, a root caller runs it as the "nobody" user, so file modes bind it.
ProgramResult RunHexplanet(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                           bool unprivileged = false);

/// A fresh empty directory under the system's temp folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
