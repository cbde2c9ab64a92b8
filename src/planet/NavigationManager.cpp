#include "planet/NavigationManager.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "planet/Tile.h"

namespace {

constexpr int kUnreached = std::numeric_limits<int>::max();

// Heap entries order by distance and then by place in the tile list, which is the order in
// which a scan of the open list would pick them.
std::uint64_t Entry(int distance, int slot) {
  const auto biased = static_cast<std::uint32_t>(distance) ^ 0x80000000u;  // signed order as unsigned
  return (static_cast<std::uint64_t>(biased) << 32) | static_cast<std::uint32_t>(slot);
}
int EntryDistance(std::uint64_t e) { return static_cast<int>(static_cast<std::uint32_t>(e >> 32) ^ 0x80000000u); }
int EntrySlot(std::uint64_t e) { return static_cast<int>(static_cast<std::uint32_t>(e)); }

// Integer addition that wraps like the 32-bit arithmetic the costs are defined in.
int WrappingAdd(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

std::vector<Tile*> NavigationManager::DFS(Tile* start) {
  std::vector<Tile*> visited;
  if (start) Walk(start, Tile::NextSearchPass(), visited);
  return visited;
}

void NavigationManager::Walk(Tile* start, std::uint64_t pass, std::vector<Tile*>& visited) {
  std::vector<Tile*> stack{start};
  while (!stack.empty()) {
    Tile* t = stack.back();
    stack.pop_back();
    if (t->visitPass_ == pass) continue;
    t->visitPass_ = pass;
    visited.push_back(t);
    for (const auto& ref : t->neighborTiles) {
      Tile* n = ref.Get();
      if (n && n->navigable) stack.push_back(n);
    }
  }
}

bool NavigationManager::findPath(Tile* start, Tile* end, TilePath& pathStack) {
  pathStack = TilePath();
  if (!start || !end || !start->navigable || !end->navigable) return false;
  const std::uint64_t reachedPass = Tile::NextSearchPass();
  walked_.clear();
  Walk(start, reachedPass, walked_);
  if (end->visitPass_ != reachedPass) return false;

  // The open list: every walkable tile in list order, each with its slot.
  const std::uint64_t pass = Tile::NextSearchPass();
  nodes_.clear();
  for (const auto& ref : worldTiles) {
    Tile* t = ref.Get();
    if (!t || !t->navigable || t->searchPass_ == pass) continue;
    t->searchPass_ = pass;
    t->searchSlot_ = static_cast<int>(nodes_.size());
    nodes_.push_back({t, kUnreached, -1, true});
  }
  const auto slotOf = [pass](const Tile* t) { return t->searchPass_ == pass ? t->searchSlot_ : -1; };

  heap_.clear();
  const std::greater<std::uint64_t> later;
  const int startSlot = slotOf(start);
  if (startSlot >= 0) {
    nodes_[static_cast<std::size_t>(startSlot)].distance = 0;
    heap_.push_back(Entry(0, startSlot));
  }

  bool found = false;
  std::size_t openCount = nodes_.size();
  while (openCount > 0 && !found) {
    // The smallest reached distance among open tiles, earliest in the list on ties; entries
    // left behind by a later improvement or by a picked tile are skipped.
    int u = -1;
    while (!heap_.empty()) {
      std::pop_heap(heap_.begin(), heap_.end(), later);
      const std::uint64_t e = heap_.back();
      heap_.pop_back();
      const Node& node = nodes_[static_cast<std::size_t>(EntrySlot(e))];
      if (node.open && node.distance == EntryDistance(e)) {
        u = EntrySlot(e);
        break;
      }
    }
    if (u < 0) return false;
    Node& picked = nodes_[static_cast<std::size_t>(u)];
    picked.open = false;
    --openCount;
    for (const auto& ref : picked.tile->neighborTiles) {
      Tile* v = ref.Get();
      if (!v || !v->navigable) continue;
      const int slot = slotOf(v);
      if (slot < 0) continue;
      Node& next = nodes_[static_cast<std::size_t>(slot)];
      if (!next.open) continue;
      const int alt = WrappingAdd(picked.distance, v->pathCost);
      if (alt < next.distance) {
        next.distance = alt;
        next.predecessor = u;
        heap_.push_back(Entry(alt, slot));
        std::push_heap(heap_.begin(), heap_.end(), later);
      }
      if (v == end) {
        found = true;
        break;
      }
    }
  }

  // The walk back from the end; a tile outside the open list has no predecessor.
  std::vector<engine::Ref<Tile>> reversed;
  reversed.emplace_back(end);
  for (int slot = slotOf(end); slot >= 0;) {
    slot = nodes_[static_cast<std::size_t>(slot)].predecessor;
    if (slot >= 0) reversed.emplace_back(nodes_[static_cast<std::size_t>(slot)].tile);
  }
  // pushed end first, so the start ends on top
  pathStack = TilePath(std::move(reversed));
  return true;
}

void NavigationManager::drawPath(TilePath* pathStack) {
  if (!pathStack) return;
  engine::LineRenderer* line = pathRenderer.Get();
  if (!line) {
    *pathStack = TilePath();
    return;
  }
  line->SetEnabled(true);
  line->SetPositionCount(static_cast<int>(pathStack->size()));
  for (int i = 0; !pathStack->empty(); ++i) {
    Tile* t = pathStack->top().Get();
    pathStack->pop();
    if (t) line->SetPosition(i, t->center());
  }
}
