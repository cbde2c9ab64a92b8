// Scene queries and settings of the active scene's physics world.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/Layers.h"

namespace engine {

class Collider;

struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};   // facing the ray's origin
  float distance = 0.0f;    // from the origin along the ray
  Collider* collider = nullptr;
};

/// Every call works on Scene::Active(); with no scene the casts miss and gravity reads its default.
class Physics {
 public:
  static constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

  /// Nearest collider on a layer in `layerMask` along the ray within maxDistance; triggers only if asked.
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      std::uint32_t layerMask = Layers::kAll, RaycastHit* hit = nullptr, bool hitTriggers = false);
  /// Every collider hit (one hit each, its nearest), nearest first.
  static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            std::uint32_t layerMask = Layers::kAll, bool hitTriggers = false);
  static glm::vec3 Gravity();
  static void SetGravity(const glm::vec3& gravity);
  /// Applies placements changed by code since the last step (queries otherwise see them after it).
  static void SyncTransforms();
};

}  // namespace engine
