// Where the bundled levels and assets live: beside the sources the program was built from, or
// the working directory.
#pragma once

#include <string>

/// The folder holding "levels/" and "assets/": the first of the program's source tree (found
/// from the program's own location) and the working directory that has a "levels" folder.
std::string InstallDir();
/// The bundled demo level.
std::string DefaultLevelPath();
