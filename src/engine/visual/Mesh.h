// A triangle mesh: positions, triangles (three indices each), texture coordinates, normals, bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/visual/Color.h"

namespace engine {

struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half the size
  glm::vec3 Min() const { return center - extents; }
  glm::vec3 Max() const { return center + extents; }
  glm::vec3 Size() const { return extents * 2.0f; }
};

class Mesh {
 public:
  std::string name;
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;  // clockwise corners face the viewer
  std::vector<glm::vec2> uv;
  std::vector<glm::vec3> normals;
  /// One colour per vertex, multiplied with the material's; empty: white.
  std::vector<Color> colors;
  Bounds bounds;
  /// Its back faces are never in sight (like a tile seen from above, whose sides face out where
  /// they show): the renderer skips them.
  bool backFacesHidden = false;
  /// Its faces turned away from any light lie behind its faces turned towards it, as seen from
  /// that light (a tile at or above the ground; not a pit): the shadow map skips them.
  bool castsFromFront = false;
  /// It can hide something from a light. False for a tile showing only its top: nothing it covers
  /// is ever seen, so the shadow map leaves it out (what stands on it still casts).
  bool castsShadows = true;

  /// Area-weighted vertex normals from the triangles (left-handed: clockwise faces the normal).
  void RecalculateNormals();
  void RecalculateBounds();
  /// Bumped on every structural change so renderers and colliders can rebuild.
  std::uint64_t Version() const { return version_; }
  void MarkChanged() { ++version_; }
  void Clear();

 private:
  std::uint64_t version_ = 0;
};

}  // namespace engine
