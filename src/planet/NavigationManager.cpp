#include "planet/NavigationManager.h"

#include <algorithm>
#include <limits>

#include "planet/Tile.h"

namespace {

constexpr int kUnreached = std::numeric_limits<int>::max();

// The mark of the last resolution of any manager: while it is still ours, no other manager has
// given the tiles its slots since, and the tiles need not be asked.
std::uint64_t lastMark = 0;

// Heap entries order by distance and then by place in the tile list, which is the order in
// which a scan of the open list would pick them.
std::uint64_t Entry(int distance, int slot) {
  const auto biased = static_cast<std::uint32_t>(distance) ^ 0x80000000u;  // signed order as unsigned
  return (static_cast<std::uint64_t>(biased) << 32) | static_cast<std::uint32_t>(slot);
}
int EntryDistance(std::uint64_t e) { return static_cast<int>(static_cast<std::uint32_t>(e >> 32) ^ 0x80000000u); }
int EntrySlot(std::uint64_t e) { return static_cast<int>(static_cast<std::uint32_t>(e)); }

// A binary min-heap of entries in a buffer with room for one more than it holds. Entries are
// all different (a tile is pushed again only with a smaller distance), so the order they come
// out in is the same whatever the heap's inner layout.
// Puts `entry` in at `hole`, moving it up past larger parents.
void RiseFrom(std::uint64_t* heap, std::size_t hole, std::uint64_t entry) {
  while (hole > 0) {
    const std::size_t parent = (hole - 1) / 2;
    if (heap[parent] <= entry) break;
    heap[hole] = heap[parent];
    hole = parent;
  }
  heap[hole] = entry;
}

void PushEntry(std::uint64_t* heap, std::size_t& size, std::uint64_t entry) { RiseFrom(heap, size++, entry); }

// Takes out the smallest entry: the hole at the top sinks to a leaf toward the smaller child
// (chosen without a branch, as the choice cannot be predicted), and the last entry rises from
// there. The largest value past the end stands in for a missing second child; no entry is it,
// as no place is 2^32 - 1.
std::uint64_t PopSmallest(std::uint64_t* heap, std::size_t& size) {
  const std::uint64_t smallest = heap[0];
  const std::uint64_t last = heap[--size];
  heap[size] = ~std::uint64_t{0};
  std::size_t hole = 0;
  for (std::size_t child = 1; child < size; child = 2 * hole + 1) {
    child += heap[child + 1] < heap[child] ? 1 : 0;
    heap[hole] = heap[child];
    hole = child;
  }
  RiseFrom(heap, hole, last);
  return smallest;
}

// Integer addition that wraps like the 32-bit arithmetic the costs are defined in.
int WrappingAdd(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

void NavigationManager::setWorldTiles(const std::vector<engine::Ref<Tile>>& tiles) {
  worldTiles = tiles;
  graph_.valid = false;
}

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

void NavigationManager::RefreshGraph() {
  Graph& g = graph_;
  // The list counts its changes, and a tile going away bumps the graph version.
  bool same = g.valid && g.tileVersion == Tile::graphVersion && g.listVersion == worldTiles.version();
  // Another manager resolving the same tiles takes their slot marks.
  for (std::size_t i = 0; same && lastMark != g.mark && i < g.tiles.size(); ++i)
    same = !g.tiles[i] || g.tiles[i]->searchPass_ == g.mark;
  if (!same) Resolve();

  if (g.valuesValid && g.valuesVersion == Tile::walkValuesVersion) return;
  g.valuesVersion = Tile::walkValuesVersion;
  g.valuesValid = true;
  const std::size_t count = g.tiles.size();
  g.openAt.assign(count, Place::Shut);
  g.cost.assign(count, 0);
  g.openCount = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Tile* t = g.tiles[i];
    if (!t) continue;
    g.cost[i] = t->pathCost;
    if (t->navigable && g.firstSlot[i] == static_cast<int>(i)) {
      g.openAt[i] = Place::Open;
      ++g.openCount;
    }
  }
}

void NavigationManager::Resolve() {
  Graph& g = graph_;
  g.listVersion = worldTiles.version();
  g.tileVersion = Tile::graphVersion;
  g.mark = Tile::NextSearchPass();
  lastMark = g.mark;
  g.tiles.clear();
  g.firstSlot.clear();
  for (const auto& ref : worldTiles) {
    Tile* t = ref.Get();
    const int slot = static_cast<int>(g.tiles.size());
    g.tiles.push_back(t);
    if (t && t->searchPass_ != g.mark) {
      t->searchPass_ = g.mark;
      t->searchSlot_ = slot;
    }
    g.firstSlot.push_back(t ? t->searchSlot_ : slot);
  }
  g.adjacency.clear();
  g.adjacencyStart.assign(1, 0);
  g.closed = true;
  for (Tile* t : g.tiles) {
    if (t) {
      for (const auto& ref : t->neighborTiles) {
        Tile* n = ref.Get();
        if (!n) continue;  // a destroyed neighbour is never entered
        // A tile's mark gives its first place, so a repeated tile is only ever entered there.
        const int slot = n->searchPass_ == g.mark ? n->searchSlot_ : -1;
        if (slot < 0) g.closed = false;
        g.adjacency.push_back(slot);
      }
    }
    g.adjacencyStart.push_back(static_cast<int>(g.adjacency.size()));
  }
  g.valid = true;
  g.valuesValid = false;
}

int NavigationManager::SlotOf(const Tile* t) const {
  return t->searchPass_ == graph_.mark ? t->searchSlot_ : -1;
}

bool NavigationManager::findPath(Tile* start, Tile* end, TilePath& pathStack) {
  pathStack = TilePath();
  if (!start || !end || !start->navigable || !end->navigable) return false;
  RefreshGraph();
  const int startSlot = SlotOf(start);
  const int endSlot = SlotOf(end);

  // In a list that holds every neighbour of its tiles, the search below reaches exactly the
  // tiles a depth-first walk would, so the walk is only needed for other lists.
  if (!(graph_.closed && startSlot >= 0 && endSlot >= 0)) {
    const std::uint64_t reachedPass = Tile::NextSearchPass();
    walked_.clear();
    Walk(start, reachedPass, walked_);
    if (end->visitPass_ != reachedPass) return false;
  }

  // The open list: every walkable tile of the list at its first place. The loop works on plain
  // pointers, which its stores cannot be taken to change.
  const std::size_t count = graph_.tiles.size();
  state_ = graph_.openAt;
  distance_.assign(count, kUnreached);
  predecessor_.resize(count);  // set for every tile reached, and only those are walked back
  if (heap_.size() < graph_.adjacency.size() + 2) heap_.resize(graph_.adjacency.size() + 2);
  Place* const state = state_.data();
  int* const distance = distance_.data();
  int* const predecessor = predecessor_.data();
  const int* const cost = graph_.cost.data();
  const int* const adjacency = graph_.adjacency.data();
  const int* const adjacencyStart = graph_.adjacencyStart.data();
  std::uint64_t* const heap = heap_.data();
  std::size_t heapSize = 0;
  std::size_t picked = 0;
  if (startSlot >= 0) {
    distance[startSlot] = 0;
    predecessor[startSlot] = -1;
    PushEntry(heap, heapSize, Entry(0, startSlot));
  }

  bool found = false;
  while (!found) {
    // The smallest reached distance among open tiles, earliest in the list on ties; entries
    // left behind by a later improvement or by a picked tile are skipped.
    int u = -1;
    while (heapSize > 0) {
      const std::uint64_t e = PopSmallest(heap, heapSize);
      const int slot = EntrySlot(e);
      if (state[slot] == Place::Open && distance[slot] == EntryDistance(e)) {
        u = slot;
        break;
      }
    }
    if (u < 0) break;
    state[u] = Place::Picked;
    ++picked;
    const int du = distance[u];
    for (int a = adjacencyStart[u]; a < adjacencyStart[u + 1]; ++a) {
      const int v = adjacency[a];
      if (v < 0 || state[v] != Place::Open) continue;
      const int alt = WrappingAdd(du, cost[v]);
      if (alt < distance[v]) {
        distance[v] = alt;
        predecessor[v] = u;
        PushEntry(heap, heapSize, Entry(alt, v));
      }
      if (v == endSlot) {
        found = true;
        break;
      }
    }
  }
  // Without the end found, a path (of the end alone) comes only from an open list that was used
  // up, every walkable tile picked; otherwise the list ran dry.
  if (!found && picked != graph_.openCount) return false;

  // Walk back from the end; only tiles picked in this search (and the end) are on the way.
  // The handles are copied from the list, which holds them unchanged since it was resolved.
  std::vector<engine::Ref<Tile>> bottomToTop;
  bottomToTop.emplace_back(end);
  for (int slot = found ? endSlot : -1; slot >= 0;) {
    slot = predecessor_[static_cast<std::size_t>(slot)];
    if (slot >= 0) bottomToTop.push_back(worldTiles[static_cast<std::size_t>(slot)]);
  }
  pathStack = TilePath(std::move(bottomToTop));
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
