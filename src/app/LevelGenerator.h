// Makes new planets: a level document from a seed, with everything a hand-made level has.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

enum class PlanetSize { Small, Medium, Large };

struct GenerateOptions {
  std::uint32_t seed = 1;
  /// Subdivisions of the planet: 2, 3 or 4.
  int detail = 2;
  PlanetSize size = PlanetSize::Medium;
};

/// "small", "medium", "large".
const char* PlanetSizeName(PlanetSize size);
/// The size named `name`, or nothing.
std::optional<PlanetSize> ParsePlanetSize(const std::string& name);

/// The scene name of a generated planet: its save keys. "planet-7" for the defaults, otherwise
/// with the size and detail: "planet-7-large-3".
std::string GeneratedSceneName(const GenerateOptions& options);

using GenerateProgress = std::function<void(const std::string&)>;

/// The planet's tiles at `detail`, numbered as the planet builds them.
struct PlanetTopology {
  std::vector<std::vector<int>> neighbours;
  std::vector<glm::vec3> up;  // unit direction of each tile from the planet's centre
};
PlanetTopology PlanetTiles(int detail);

/// The level for `options`, drawn with `subSeed` (a retry after a failed check takes the next
/// one). The same arguments give the same document on every machine: every draw comes from
/// our own seeded source and every decision is made on tile numbers, never on floating point.
/// Reports one line per stage to `progress`. Nothing when the planet has no room for the layout
/// with this sub-seed.
std::optional<nlohmann::json> GenerateLevel(const GenerateOptions& options, int subSeed,
                                            const GenerateProgress& progress = {});
