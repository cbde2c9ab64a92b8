#include "player/TileProbe.h"

#include <charconv>
#include <cstdio>

#include "core/Constants.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "planet/Tile.h"
#include "planet/TileCover.h"

namespace tileprobe {

Tile* Cast(const glm::vec3& origin, const glm::vec3& direction, float length, std::uint32_t mask,
           std::string* hitName, glm::vec3* hitNormal, bool* hitCover) {
  if (hitCover) *hitCover = false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(origin, direction, length, mask, &hit) || !hit.collider) return nullptr;
  if (hitName) *hitName = hit.collider->Object().Name();
  if (hitNormal) *hitNormal = hit.normal;
  if (hitCover) *hitCover = hit.collider->Object().GetComponent<TileCover>() != nullptr;
  return hit.collider->Object().GetComponentInParent<Tile>();
}

float HeightBelow(const glm::vec3& position, const glm::vec3& up, float length, std::uint32_t mask) {
  Tile* below = Cast(position, -up, length, mask);
  return below ? below->ExtrudedHeight : 0.0f;
}

std::uint32_t TilesMask() {
  const int layer = engine::Layers::Register(Constants::Layers::TILES);
  return layer >= 0 ? (1u << layer) : 0u;
}

std::string FormatFloat(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatVector(const glm::vec3& v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buffer;
}

}  // namespace tileprobe
