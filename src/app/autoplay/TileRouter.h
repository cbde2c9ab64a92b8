// Routes over the planet's tiles with the planet's own path search, restricted to the tiles the
// built-in player is willing to walk: open, walkable, dry and away from enemies it cannot beat.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Tracked.h"

class Hexsphere;
class NavigationManager;
class Tile;

class TileRouter {
 public:
  /// Takes the planet's tiles as they are now; `host` (the bot's own object) carries the path
  /// search over the restricted tile list.
  TileRouter(Hexsphere& planet, engine::SceneObject& host);

  /// A unit climbs a step of at most `stepHeight` world units; tile heights are planet units
  /// times `planetScale` (the walking unit's own fields).
  void SetClimb(float stepHeight, float planetScale);
  /// Tiles to keep off, by place in the planet's tile list; routes started later respect them.
  void SetAvoided(const std::vector<std::uint8_t>& avoided);
  const std::vector<std::uint8_t>& Avoided() const { return avoided_; }

  /// The tile exists, its object is active (an unopened tile is not), it is walkable and not avoided.
  bool Walkable(int index) const;
  /// The tile exists, is active and walkable, whether avoided or not.
  bool Open(int index) const;

  /// The tile whose face centre lies most nearly in the direction of `p` from the planet's centre
  /// (the tile under p); with `walkableOnly`, among walkable tiles. -1 when there is none.
  int Nearest(const glm::vec3& p, bool walkableOnly) const;
  /// The tile under `p`, found by stepping over neighbours from `hint` (a full scan without one).
  int Under(const glm::vec3& p, int hint) const;

  /// Tile indices from `from` to `to`, both included; empty when no walk is found. Steps too high
  /// to climb are routed around.
  std::vector<int> Route(int from, int to);

  int TileCount() const { return static_cast<int>(tiles_.size()); }
  Tile* TileAt(int index) const;
  int IndexOf(const Tile* tile) const;
  /// Face centre of a tile, as it was when the router was made.
  const glm::vec3& CenterOf(int index) const { return centers_[static_cast<std::size_t>(index)]; }
  const std::vector<int>& NeighboursOf(int index) const { return neighbours_[static_cast<std::size_t>(index)]; }
  glm::vec3 PlanetCenter() const;

 private:
  bool Climbable(int from, int to) const;
  void SyncList(int from, int to);

  engine::Ref<engine::SceneObject> planetObject_;
  NavigationManager* nav_ = nullptr;
  std::vector<engine::Ref<Tile>> tiles_;
  std::vector<glm::vec3> centers_;
  std::vector<glm::vec3> directions_;  // unit directions of the face centres from the planet's centre
  std::vector<std::vector<int>> neighbours_;
  std::unordered_map<const Tile*, int> index_;
  std::vector<std::uint8_t> avoided_;
  std::vector<std::uint8_t> unclimbable_;  // tiles the route being searched leaves out for a wall
  std::vector<std::uint8_t> listed_;
  bool listValid_ = false;
  float stepHeight_ = 0.2f;
  float planetScale_ = 1.0f;
};
