// Follows a walk over tiles: heads for the next tile's face centre, drops tiles as they are
// reached, and turns a heading into joystick axes in the character's own frame.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Transform.h"

class TileRouter;

class PathFollower {
 public:
  /// Starts following `path` (tile indices, the first being where the character is).
  void Follow(std::vector<int> path);
  void Clear() { path_.clear(); next_ = 0; }
  bool Empty() const { return path_.empty(); }
  /// True once the character stands on the last tile of the walk.
  bool Arrived() const { return !path_.empty() && next_ >= path_.size(); }
  /// The tile the character heads for, or -1 once arrived.
  int NextTile() const { return Arrived() || path_.empty() ? -1 : path_[next_]; }
  int LastTile() const { return path_.empty() ? -1 : path_.back(); }
  /// The walk no longer holds the tile the character stands on (it strayed).
  bool Strayed(int under) const;

  /// Notes the tile under the character; tiles of the walk up to it count as reached.
  void Update(int under);
  /// The face centre to head for now (meaningful while not arrived).
  glm::vec3 NextPoint(const TileRouter& router) const;

  /// Joystick axes (right, forward) that walk `body` toward `point` over the ground: the
  /// heading in the body's own frame, flattened onto its horizontal plane, at full deflection.
  /// Zero when the point is straight above or below.
  static glm::vec2 AxesToward(const engine::Transform& body, const glm::vec3& point);

 private:
  std::vector<int> path_;
  std::size_t next_ = 0;
};
