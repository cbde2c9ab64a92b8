/*
 * Keeps a cursor into a tile path, advanced by the tile underfoot, and turns points into unit
 * stick directions.
 */
#include "app/autoplay/PathFollower.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "app/autoplay/TileRouter.h"

void PathFollower::Follow(std::vector<int> path) {
  path_ = std::move(path);
  // Index 0 is already underfoot, so a one-tile path has arrived at once.
  next_ = path_.empty() ? 0 : 1;
}

bool PathFollower::Strayed(int under) const {
  if (path_.empty()) return false;
  return std::find(path_.begin(), path_.end(), under) == path_.end();
}

void PathFollower::Update(int under) {
  // Searching backward lets skipped tiles count: on {4, 7, 9}, standing on 9 sets next_ to 3,
  // arrived.
  for (std::size_t i = path_.size(); i-- > next_;)
    if (path_[i] == under) {
      next_ = i + 1;
      return;
    }
}

glm::vec3 PathFollower::NextPoint(const TileRouter& router) const {
  const int tile = NextTile() >= 0 ? NextTile() : LastTile();
  return tile >= 0 ? router.CenterOf(tile) : glm::vec3(0.0f);
}

glm::vec2 PathFollower::AxesToward(const engine::Transform& body, const glm::vec3& point) {
  const glm::vec3 local = body.InverseTransformDirection(point - body.Position());
  const glm::vec2 flat(local.x, local.z);
  const float length = glm::length(flat);
  // Avoids dividing by a near-zero length.
  if (length < 1e-5f) return glm::vec2(0.0f);
  return flat / length;
}
