// Ray probes of the planet's tiles shared by the movements: the tile ahead and the tile below.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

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

namespace engine {
class Collider;
class MeshCollider;
class Scene;
}  // namespace engine

namespace tileprobe {

/// The still solid colliders of some layers as the physics world holds them, kept per scene and
/// renewed when its static version changes: answers "this ray surely meets none of them" from the
/// shapes themselves, which the unit probes ask before paying for a ray through the world.
/// Conservative: any doubt (a moving or unknown shape on the layers, a ray near a face) is "may hit".
class StillGround {
 public:
  /// How near (world units) a ray may pass a solid and still be called clear: more than the ray
  /// test's own tolerance, so a ray called clear is one the physics world reports no hit for.
  static constexpr float kClearance = 0.011f;

  /// True when the ray from `origin` along unit `direction` for `length` meets no solid collider on
  /// the layers of `mask` (triggers ignored, as the probes' rays ignore them). Call after the
  /// world's SyncTransforms; `version` is its StaticVersion.
  bool SurelyMisses(engine::Scene& scene, std::uint64_t version, const glm::vec3& origin,
                    const glm::vec3& direction, float length, std::uint32_t mask);

  /// Rays answered without the world, and those that needed it (benchmarks, tests).
  std::uint64_t Answered() const { return answered_; }
  std::uint64_t Asked() const { return asked_; }

 private:
  struct Solid {
    const engine::Collider* collider = nullptr;
    glm::vec3 lo{0.0f}, hi{0.0f};      // world bounds
    std::vector<glm::vec3> points;     // world corners of a convex hull; empty: triangles (bounds only)
    std::vector<glm::vec4> planes;     // outward faces (normal, offset), made on first use
    bool planesMade = false;
    // A hull placed without stretching: its faces come from the collider's own, turned.
    const engine::MeshCollider* mesh = nullptr;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  void Rebuild(engine::Scene& scene, std::uint64_t version, std::uint32_t mask);
  static void MakePlanes(Solid& solid);
  static bool Clear(const Solid& solid, const glm::vec3& a, const glm::vec3& b);
  long CellOf(float v) const;

  std::uint64_t version_ = ~std::uint64_t{0};
  std::uint32_t mask_ = 0;
  bool built_ = false;
  bool unsure_ = false;  // a shape on the layers this cannot vouch for: every ray goes to the world
  float cell_ = 1.0f;
  std::vector<Solid> solids_;
  // Solids by grid cell of their bounds, so a short ray looks at a few, not the whole planet.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid_;
  std::vector<std::uint32_t> seen_;  // per solid: the query that last looked at it
  std::uint32_t query_ = 0;
  std::uint64_t answered_ = 0, asked_ = 0;
};

}  // namespace tileprobe
