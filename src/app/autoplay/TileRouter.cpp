/*
 * Answers which tile lies under a point and how to walk from one tile to another. The constructor
 * numbers the tiles, and that index is shared by all the per-tile vectors. Centres, directions and
 * neighbours are fixed from then on, while openness and height are read from the tiles at each
 * question. Route passes a restricted tile list to the NavigationManager through SyncList, then
 * checks the steps of the path itself and searches again without a tile when one is too high.
 */
#include "app/autoplay/TileRouter.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "planet/Hexsphere.h"
#include "planet/NavigationManager.h"
#include "planet/Tile.h"

namespace {

// Each failed try leaves out one more tile, so a route that meets this many walls is given up.
constexpr int kRouteTries = 16;

}  // namespace

TileRouter::TileRouter(Hexsphere& planet, engine::SceneObject& host) : planetObject_(&planet.Object()) {
  nav_ = host.GetComponent<NavigationManager>();
  // An existing path search on the host is reused, and its tile list is then replaced by SyncList.
  if (!nav_) nav_ = host.AddComponent<NavigationManager>();
  const glm::vec3 centre = planet.GetTransform().Position();
  for (const auto& ref : planet.tiles) {
    Tile* t = ref.Get();
    // Missing tiles get no index, so the numbering has no gaps.
    if (!t) continue;
    index_[t] = static_cast<int>(tiles_.size());
    tiles_.emplace_back(t);
    centers_.push_back(t->FaceCenter());
    const glm::vec3 d = centers_.back() - centre;
    // A zero vector cannot be normalised, so a face at the planet's centre gets a fixed direction.
    directions_.push_back(glm::length(d) > 0.0f ? glm::normalize(d) : glm::vec3(0, 1, 0));
  }
  // Needs a second pass: neighbours can be looked up only once all tiles are numbered. Unknown
  // ones are dropped.
  neighbours_.resize(tiles_.size());
  for (std::size_t i = 0; i < tiles_.size(); ++i)
    for (const auto& n : tiles_[i]->neighborTiles)
      if (int j = IndexOf(n.Get()); j >= 0) neighbours_[i].push_back(j);
  avoided_.assign(tiles_.size(), 0);
  unclimbable_.assign(tiles_.size(), 0);
  listed_.assign(tiles_.size(), 0);
}

void TileRouter::SetClimb(float stepHeight, float planetScale) {
  stepHeight_ = stepHeight;
  planetScale_ = planetScale;
}

void TileRouter::SetAvoided(const std::vector<std::uint8_t>& avoided) {
  // A list of the wrong size is ignored, as its indices would not match the tiles.
  if (avoided.size() != tiles_.size() || avoided == avoided_) return;
  avoided_ = avoided;
  listValid_ = false;
}

// Null for an index out of range and for a tile that no longer exists.
Tile* TileRouter::TileAt(int index) const {
  if (index < 0 || index >= TileCount()) return nullptr;
  return tiles_[static_cast<std::size_t>(index)].Get();
}

int TileRouter::IndexOf(const Tile* tile) const {
  auto it = index_.find(tile);
  return it == index_.end() ? -1 : it->second;
}

glm::vec3 TileRouter::PlanetCenter() const {
  engine::SceneObject* planet = planetObject_.Get();
  return planet ? planet->GetTransform().Position() : glm::vec3(0.0f);
}

bool TileRouter::Open(int index) const {
  const Tile* t = TileAt(index);
  return t && t->navigable && t->Object().ActiveInHierarchy();
}

// Open comes first because it rejects bad indices before avoided_ is read.
bool TileRouter::Walkable(int index) const { return Open(index) && !avoided_[static_cast<std::size_t>(index)]; }

int TileRouter::Nearest(const glm::vec3& p, bool walkableOnly) const {
  const glm::vec3 d = p - PlanetCenter();
  // The centre itself has no direction, hence no nearest tile.
  if (glm::length(d) <= 0.0f) return -1;
  const glm::vec3 dir = glm::normalize(d);
  int best = -1;
  // Below the smallest possible dot product of -1, so the first eligible tile is accepted even on
  // the far side.
  float bestDot = -2.0f;
  for (int i = 0; i < TileCount(); ++i) {
    if (walkableOnly ? !Walkable(i) : !TileAt(i)) continue;
    const float dot = glm::dot(directions_[static_cast<std::size_t>(i)], dir);
    if (dot > bestDot) {
      bestDot = dot;
      best = i;
    }
  }
  return best;
}

int TileRouter::Under(const glm::vec3& p, int hint) const {
  // Without a usable hint there is nowhere to start climbing, so all tiles are scanned.
  if (hint < 0 || hint >= TileCount()) return Nearest(p, false);
  const glm::vec3 d = p - PlanetCenter();
  if (glm::length(d) <= 0.0f) return hint;
  const glm::vec3 dir = glm::normalize(d);
  // The face-centre directions form a convex cell structure: climbing to the best neighbour
  // ends at the cell that holds the direction.
  int at = hint;
  float atDot = glm::dot(directions_[static_cast<std::size_t>(at)], dir);
  // Each move strictly raises the dot product, so no tile is visited twice; the count is a firm
  // upper limit.
  for (int guard = 0; guard < TileCount(); ++guard) {
    int next = at;
    float nextDot = atDot;
    for (int n : neighbours_[static_cast<std::size_t>(at)]) {
      const float dot = glm::dot(directions_[static_cast<std::size_t>(n)], dir);
      if (dot > nextDot) {
        nextDot = dot;
        next = n;
      }
    }
    if (next == at) return at;
    at = next;
    atDot = nextDot;
  }
  return at;
}

// Limits going up, not down. With scale 1 and a step of 0.2, going from height 1.0 to 1.3 fails,
// while the way back passes as -0.3.
bool TileRouter::Climbable(int from, int to) const {
  const Tile* a = TileAt(from);
  const Tile* b = TileAt(to);
  if (!a || !b) return false;
  return (b->ExtrudedHeight - a->ExtrudedHeight) * planetScale_ <= stepHeight_;
}

// `from` and `to` are listed even when avoided, so the character can leave a tile that has become
// closed to it and reach a goal on one.
void TileRouter::SyncList(int from, int to) {
  std::vector<std::uint8_t> want(tiles_.size(), 0);
  for (int i = 0; i < TileCount(); ++i)
    want[static_cast<std::size_t>(i)] = (Walkable(i) && !unclimbable_[static_cast<std::size_t>(i)]) || i == from || i == to;
  // Handing over the list is skipped when the search already has the same one.
  if (listValid_ && want == listed_) return;
  listed_ = std::move(want);
  std::vector<engine::Ref<Tile>> list;
  for (int i = 0; i < TileCount(); ++i)
    if (listed_[static_cast<std::size_t>(i)]) list.push_back(tiles_[static_cast<std::size_t>(i)]);
  nav_->setWorldTiles(list);
  listValid_ = true;
}

std::vector<int> TileRouter::Route(int from, int to) {
  std::vector<int> path;
  if (!TileAt(from) || !TileAt(to) || !nav_) return path;
  // No search is needed, and the single entry tells this apart from the empty "no walk" result.
  if (from == to) return {from};
  // Walls are found anew on every route: heights may have changed since the last one.
  std::fill(unclimbable_.begin(), unclimbable_.end(), 0);
  for (int attempt = 0; attempt < kRouteTries; ++attempt) {
    SyncList(from, to);
    TilePath stack;
    if (!nav_->findPath(TileAt(from), TileAt(to), stack)) return {};
    path.clear();
    while (!stack.empty()) {
      path.push_back(IndexOf(stack.top().Get()));
      stack.pop();
    }
    // A wall too high on the way: leave out the tile behind it (or before it, when the wall is
    // the goal's own) and search again.
    int wallInto = -1;
    // On the path from, a, to, a wall before `a` or before `to` leaves out `a` both times. If the
    // wall stands directly between `from` and `to`, neither can be left out, and -2 ends the
    // search.
    for (std::size_t i = 1; i < path.size() && wallInto < 0; ++i)
      if (!Climbable(path[i - 1], path[i])) wallInto = path[i] != to ? path[i] : (path[i - 1] != from ? path[i - 1] : -2);
    if (wallInto == -1) return path;
    if (wallInto == -2) return {};
    // Holds for this call only; the next Route clears it.
    unclimbable_[static_cast<std::size_t>(wallInto)] = 1;
  }
  return {};
}
