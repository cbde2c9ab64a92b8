// The game's data folder for a benchmark; a benchmark cannot run without it.
#pragma once

#include <errno.h>  // program_invocation_short_name

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/InstallDir.h"

/// The data folder; says why on stderr and exits when there is none.
inline std::string BenchInstallDir() {
  std::string error;
  const std::optional<std::string> dir = FindInstallDir(error);
  if (!dir) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
    std::exit(1);
  }
  return *dir;
}
