// "New planet" on the ending screen: the next seed, and the planet made for it by the generate
// subcommand in a child process (its check runs apart from the game being played).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

/// The store key holding the seed the next new planet gets.
inline constexpr const char* kNextPlanetSeedKey = "NEXT_PLANET_SEED";

/// The seed for the next new planet (1 at first) and moves the stored one on, so every press
/// makes another planet.
std::uint32_t TakeNextPlanetSeed();

/// Where the planet of `seed` is kept: DIR/planets/planet-SEED.json.
std::string PlanetFilePath(const std::string& dataDir, std::uint32_t seed);

/// Makes the planet of `seed` with `program generate` (no shell) into PlanetFilePath unless it is
/// there already; its progress goes to standard error. The path, or nothing with `error` set.
std::optional<std::string> MakePlanetFile(const std::string& program, const std::string& dataDir, std::uint32_t seed,
                                          std::string& error);

/// This program's own file, for running its subcommands.
std::string OwnProgramPath();
