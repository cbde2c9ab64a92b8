// Ray probes of the planet's tiles shared by the movements: the tile ahead and the tile below.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

class Tile;

namespace tileprobe {

/// The Tile hit by a ray on the layers of `mask` (nullptr for no hit or a hit without a Tile);
/// `hitName` gets the name of the object hit, `hitCover` whether it is the cover of a closed tile.
Tile* Cast(const glm::vec3& origin, const glm::vec3& direction, float length, std::uint32_t mask,
           std::string* hitName = nullptr, glm::vec3* hitNormal = nullptr, bool* hitCover = nullptr);
/// The height of the tile within `length` below `position`, 0 over no tile.
float HeightBelow(const glm::vec3& position, const glm::vec3& up, float length, std::uint32_t mask);
/// The mask of the "Tiles" layer (registered on first use).
std::uint32_t TilesMask();
/// A float as the log shows it: shortest round-trip text ("0.15", "1").
std::string FormatFloat(float value);
/// A vector as the log shows it: "(0.00, 1.15, 0.00)".
std::string FormatVector(const glm::vec3& v);

}  // namespace tileprobe
