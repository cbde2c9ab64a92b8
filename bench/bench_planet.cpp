// Planet building and path search at the finest detail level (10,242 tiles), each timed beside a
// plain floor in this file that gives the same answer (checked before timing): the ratio counters
// say how far the game's code is from the plainest fast code, on the same machine at the same
// moment (the two run in turns, so a busy machine slows both alike).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#if __has_include(<boost/graph/dijkstra_shortest_paths.hpp>)
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
// Set only where the library's header is found. Without it the benchmark still builds and runs,
// and merely loses the third search, its cost check and the `vs_boost_graph` counter.
#define HEXPLANET_BENCH_BOOST_GRAPH 1
#endif

#include "engine/scene/Scene.h"
#include "planet/Geometry.h"
#include "planet/Hexsphere.h"
#include "planet/NavigationManager.h"
#include "planet/Tile.h"
#include "planet/TileLayout.h"

namespace {

// Wall time of a single call on a clock that cannot jump back. The return value of `f` is dropped,
// so callers hand results out through captured variables.
template <typename F>
double Seconds(F&& f) {
  const auto begin = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// ---- geometry floor: subdivide by edge, project, and the dual with its neighbours -------------

struct FloorDual {
  std::vector<glm::vec3> positions;   // one per vertex
  // Offsets into `triangles`, one more than there are vertices: those of vertex v run from
  // triangleStart[v] up to, not including, triangleStart[v + 1].
  std::vector<int> triangleStart;     // vertex -> its triangles in `triangles`
  std::vector<int> triangles;
  std::vector<glm::vec3> incentres;   // one per triangle
  // Laid out like `triangleStart`, for the runs in `neighbours`.
  std::vector<int> neighbourStart;
  std::vector<int> neighbours;
};

// Splits each face in four per level, projects the points onto the unit sphere, then derives
// incentres, triangles per vertex and neighbours per vertex. Five levels turn 20 faces into 20 *
// 4^5 = 20,480 and 12 corners into 10,242. `out` is overwritten but keeps its room, so repeated
// calls allocate less.
void FloorGeometry(int levels, FloorDual& out) {
  std::vector<glm::vec3>& v = out.positions;
  std::vector<int> idx, next;
  v.clear();
  Geometry::Icosahedron(v, idx);  // the twelve corners and twenty faces are data, not work
  std::unordered_map<std::uint64_t, int> midpoints;
  for (int level = 0; level < levels; ++level) {
    // An edge is split once and does not occur at the next level, so old midpoints are of no
    // further use.
    midpoints.clear();
    // More than enough: a closed mesh has half as many edges as indices, such as 30 edges for the
    // 60 indices of the icosahedron.
    midpoints.reserve(idx.size());
    next.clear();
    next.reserve(idx.size() * 4);
    const auto mid = [&](int a, int b) {
      // The smaller index goes into the upper half, so edge (5, 2) and edge (2, 5) share one key.
      // The two faces along an edge thus get the same midpoint vertex, and the mesh stays closed.
      const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | static_cast<std::uint32_t>(std::max(a, b));
      // The size before the push is the index the new vertex will get. One lookup both finds an
      // existing midpoint and reserves a new one.
      const auto [it, added] = midpoints.try_emplace(key, static_cast<int>(v.size()));
      if (added) v.push_back((v[static_cast<std::size_t>(a)] + v[static_cast<std::size_t>(b)]) * 0.5f);
      return it->second;
    };
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
      const int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
      // Three corner triangles and the middle one, each wound the same way round as a, b, c.
      next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ca, ab, bc});
    }
    std::swap(idx, next);
  }
  // Projection waits until the last level, so midpoints are taken on the flat faces. The
  // arithmetic is the same as in GameGeometry because SameDual compares coordinates exactly;
  // another rounding would make it report a difference.
  for (glm::vec3& p : v) p /= std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);

  const std::size_t vertices = v.size(), tris = idx.size() / 3;
  out.incentres.resize(tris);
  for (std::size_t t = 0; t < tris; ++t) {
    const glm::vec3 &a = v[static_cast<std::size_t>(idx[t * 3])], &b = v[static_cast<std::size_t>(idx[t * 3 + 1])],
                    &c = v[static_cast<std::size_t>(idx[t * 3 + 2])];
    // Each length belongs to the side opposite the corner of that name. Weighting the corners by
    // these lengths gives the incentre; with three equal sides it is the plain mean.
    const float la = glm::length(c - b), lb = glm::length(a - c), lc = glm::length(a - b);
    out.incentres[t] = (la * a + lb * b + lc * c) / (la + lb + lc);
  }
  // A counting sort groups triangles by vertex. Counts are stored one place further on, so the
  // running sum turns them into start offsets: counts 5, 5, 6 become 0, 5, 10, 16.
  out.triangleStart.assign(vertices + 1, 0);
  for (int corner : idx) ++out.triangleStart[static_cast<std::size_t>(corner) + 1];
  for (std::size_t i = 0; i < vertices; ++i) out.triangleStart[i + 1] += out.triangleStart[i];
  out.triangles.resize(idx.size());
  // The next free place in each vertex's run. It is a copy because the loop below advances it,
  // while `triangleStart` must keep the offsets.
  std::vector<int> fill(out.triangleStart.begin(), out.triangleStart.end() - 1);
  // Three corners in a row form a triangle, so corner 7 belongs to triangle 7 / 3 = 2.
  for (std::size_t c = 0; c < idx.size(); ++c) out.triangles[static_cast<std::size_t>(fill[static_cast<std::size_t>(idx[c])]++)] = static_cast<int>(c / 3);
  out.neighbourStart.assign(1, 0);
  out.neighbours.clear();
  for (std::size_t p = 0; p < vertices; ++p) {
    // Start of this vertex's run. A neighbour turns up in both triangles that share the edge, so
    // the duplicate search below begins here; entries of earlier vertices must not count as
    // duplicates.
    const auto first = out.neighbours.size();
    for (int k = out.triangleStart[p]; k < out.triangleStart[p + 1]; ++k)
      for (int j = 0; j < 3; ++j) {
        const int other = idx[static_cast<std::size_t>(out.triangles[static_cast<std::size_t>(k)]) * 3 + static_cast<std::size_t>(j)];
        if (other != static_cast<int>(p) &&
            std::find(out.neighbours.begin() + static_cast<std::ptrdiff_t>(first), out.neighbours.end(), other) == out.neighbours.end())
          out.neighbours.push_back(other);
      }
    out.neighbourStart.push_back(static_cast<int>(out.neighbours.size()));
  }
}

// The game's counterpart of FloorGeometry, with the same levels and the same final projection. The
// caller's arrays are reused, so both sides are timed with their room already allocated.
void GameGeometry(int levels, std::vector<glm::vec3>& vectors, std::vector<int>& indices, TileLayout& layout) {
  vectors.clear();
  indices.clear();
  Geometry::Icosahedron(vectors, indices);
  for (int i = 0; i < levels; ++i) Geometry::Subdivide(vectors, indices, true);
  for (glm::vec3& v : vectors) v /= std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  layout.Build(vectors, indices);
}

using Key = std::tuple<float, float, float>;
// Exact coordinates identify a point, since the two sides may number their tiles and triangles
// differently. No tolerance is applied.
Key KeyOf(const glm::vec3& p) { return {p.x, p.y, p.z}; }

// Same tiles at the same places, each with the same neighbours and the same corner points.
bool SameDual(const TileLayout& game, const FloorDual& floor) {
  if (game.Count() != static_cast<int>(floor.positions.size())) return false;
  std::map<Key, int> floorAt;
  for (std::size_t i = 0; i < floor.positions.size(); ++i) floorAt[KeyOf(floor.positions[i])] = static_cast<int>(i);
  for (int e = 0; e < game.Count(); ++e) {
    const auto found = floorAt.find(KeyOf(game.Position(e)));
    if (found == floorAt.end()) return false;
    const auto f = static_cast<std::size_t>(found->second);
    // a and b hold neighbour positions, ca and cb corner points, for game and floor in turn. Being
    // sets, they ignore the order in which each side lists them.
    std::set<Key> a, b, ca, cb;
    for (int n : game.Neighbors(e)) a.insert(KeyOf(game.Position(n)));
    for (int k = floor.neighbourStart[f]; k < floor.neighbourStart[f + 1]; ++k)
      b.insert(KeyOf(floor.positions[static_cast<std::size_t>(floor.neighbours[static_cast<std::size_t>(k)])]));
    for (const MeshTriangle* t : game.Triangles(e)) ca.insert(KeyOf(game.Incentre(t)));
    for (int k = floor.triangleStart[f]; k < floor.triangleStart[f + 1]; ++k)
      cb.insert(KeyOf(floor.incentres[static_cast<std::size_t>(floor.triangles[static_cast<std::size_t>(k)])]));
    if (a != b || ca != cb) return false;
  }
  return true;
}

// Subdivision, projection onto the sphere and the dual with its neighbour lists.
void BM_GeometryLevel5(benchmark::State& state) {
  std::vector<glm::vec3> vectors;
  std::vector<int> indices;
  TileLayout layout;
  FloorDual floor;
  // An untimed run of both sides first: it feeds the comparison and grows the buffers, so the loop
  // does not pay for their first allocation.
  GameGeometry(5, vectors, indices, layout);
  FloorGeometry(5, floor);
  if (!SameDual(layout, floor)) {
    state.SkipWithError("the floor's planet differs from the game's");
    return;
  }
  double game = 0.0, plain = 0.0;
  for (auto _ : state) {
    const double g = Seconds([&] { GameGeometry(5, vectors, indices, layout); });
    benchmark::DoNotOptimize(layout.Count());
    plain += Seconds([&] { FloorGeometry(5, floor); });
    benchmark::DoNotOptimize(floor.neighbours.data());
    game += g;
    // Only the game's share becomes the reported time. The floor's time goes into `plain` alone,
    // which is why the benchmark is registered with manual time.
    state.SetIterationTime(g);
  }
  state.counters["tiles"] = layout.Count();
  // A ratio of summed times: 2.0 means the game's code takes twice as long as the floor.
  state.counters["vs_floor"] = game / plain;
}
BENCHMARK(BM_GeometryLevel5)->UseManualTime()->Unit(benchmark::kMillisecond);

// One object, mesh and renderer per tile, no colliders.
void BM_BuildLevel5(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<engine::Scene>("Bench");
    auto* planet = scene->CreateObject("Planet")->AddComponent<Hexsphere>();
    planet->detailLevel = 5;
    planet->GroupMaterials.push_back(std::make_shared<engine::Material>("ground"));
    state.ResumeTiming();
    planet->BuildPlanet();
    benchmark::DoNotOptimize(planet->TileCount);
    state.PauseTiming();
    // Destroyed by hand while the clock is paused. Left to the end of the loop body, tearing down
    // more than ten thousand objects would count as building time.
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildLevel5)->Unit(benchmark::kMillisecond);

// ---- path search floor: Dijkstra on a binary heap over plain arrays, the game's rules ---------
// (entering a tile costs its pathCost, ties go to the tile earlier in the list, the search ends
// when the end is first reached).

struct FloorGraph {
  // `adjacency` holds neighbour slots, with the run of slot s from start[s] to start[s + 1].
  // `cost` and `walkable` have one entry per slot, a slot being the tile's place in the list given
  // to the constructor.
  std::vector<int> start, adjacency, cost;
  std::vector<char> walkable;
  // Working state of one search, reset by Path. As members they keep their room between searches.
  std::vector<int> distance, predecessor;
  std::vector<char> done;
  using Item = std::pair<int, int>;  // distance, slot
  std::vector<Item> open;            // the heap, its room kept from search to search

  // Takes a copy of costs and walkability, so tiles must have their final values first; later
  // changes go unseen. Slots are numbered in a pass of their own because a tile may name
  // neighbours further down the list, and `at` throws for a neighbour that is not in it.
  explicit FloorGraph(const std::vector<engine::Ref<Tile>>& tiles) {
    std::unordered_map<const Tile*, int> slot;
    for (std::size_t i = 0; i < tiles.size(); ++i) slot[tiles[i].Get()] = static_cast<int>(i);
    start.push_back(0);
    for (const auto& t : tiles) {
      for (const auto& n : t->neighborTiles) adjacency.push_back(slot.at(n.Get()));
      start.push_back(static_cast<int>(adjacency.size()));
      cost.push_back(t->pathCost);
      walkable.push_back(t->navigable ? 1 : 0);
    }
  }

  // The slots from start to end; empty when the end cannot be reached.
  std::vector<int> Path(int from, int to) {
    const std::size_t n = cost.size();
    distance.assign(n, std::numeric_limits<int>::max());
    predecessor.assign(n, -1);
    done.assign(n, 0);
    if (!walkable[static_cast<std::size_t>(from)] || !walkable[static_cast<std::size_t>(to)]) return {};
    // The standard heap functions put the largest item on top; this comparison turns that round.
    // Pairs compare by distance, then slot, which gives the tie rule.
    const std::greater<Item> later;
    open.clear();
    distance[static_cast<std::size_t>(from)] = 0;
    open.push_back({0, from});
    // With equal ends the loop is skipped and the path is that single slot.
    bool reached = from == to;
    while (!open.empty() && !reached) {
      std::pop_heap(open.begin(), open.end(), later);
      const auto [d, u] = open.back();
      open.pop_back();
      if (done[static_cast<std::size_t>(u)] || d != distance[static_cast<std::size_t>(u)]) continue;
      done[static_cast<std::size_t>(u)] = 1;
      for (int k = start[static_cast<std::size_t>(u)]; k < start[static_cast<std::size_t>(u) + 1] && !reached; ++k) {
        const auto v = static_cast<std::size_t>(adjacency[static_cast<std::size_t>(k)]);
        if (!walkable[v] || done[v]) continue;
        // The cost depends only on the tile entered, and tiles leave the heap in order of
        // distance, so the first value written is already the lowest. A later neighbour can at
        // best tie, as with 4 + 3 against an earlier 4 + 3, and the strict comparison then keeps
        // the first predecessor. Loosening it would change which of several equal paths is
        // returned.
        if (d + cost[v] < distance[v]) {
          distance[v] = d + cost[v];
          predecessor[v] = u;
          open.push_back({distance[v], static_cast<int>(v)});
          std::push_heap(open.begin(), open.end(), later);
        }
        // Stopping at first touch still yields a cheapest path, because a tile's first distance is
        // also its lowest. This holds as long as no cost is negative.
        reached = static_cast<int>(v) == to;
      }
    }
    if (!reached) return {};
    std::vector<int> path;
    // Follows predecessors back from the end. The start keeps -1, since it is marked done before
    // its neighbours are looked at, and that ends the walk.
    for (int s = to; s >= 0; s = predecessor[static_cast<std::size_t>(s)]) path.push_back(s);
    std::reverse(path.begin(), path.end());
    return path;
  }
};

#ifdef HEXPLANET_BENCH_BOOST_GRAPH
// The graph library's Dijkstra on the same directed costs, stopped once the end is settled.
struct BoostGraph {
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                      boost::property<boost::edge_weight_t, int>>;
  Graph graph;
  std::vector<int> distance;
  std::vector<Graph::vertex_descriptor> predecessor;
  // Thrown to leave the library's search early, as the visitor's return value cannot stop it.
  struct Reached {};
  struct StopAt : boost::default_dijkstra_visitor {
    Graph::vertex_descriptor end;
    // Called when a vertex is taken from the queue, at which point its distance is final.
    void examine_vertex(Graph::vertex_descriptor v, const Graph&) const {
      if (v == end) throw Reached{};
    }
  };

  // Edge u to v carries the cost of entering v, so the two directions can differ and the graph has
  // to be directed. Blocked tiles keep their vertex but get no edges, which leaves them
  // unreachable.
  explicit BoostGraph(const FloorGraph& g) : graph(g.cost.size()), distance(g.cost.size()), predecessor(g.cost.size()) {
    for (std::size_t u = 0; u < g.cost.size(); ++u)
      for (int k = g.start[u]; k < g.start[u + 1]; ++k) {
        const auto v = static_cast<std::size_t>(g.adjacency[static_cast<std::size_t>(k)]);
        if (g.walkable[u] && g.walkable[v]) boost::add_edge(u, v, g.cost[v], graph);
      }
  }

  // The cost of the cheapest walk, or -1.
  int Cost(int from, int to) {
    StopAt stop;
    stop.end = static_cast<Graph::vertex_descriptor>(to);
    try {
      boost::dijkstra_shortest_paths(graph, static_cast<Graph::vertex_descriptor>(from),
                                     boost::predecessor_map(predecessor.data()).distance_map(distance.data()).visitor(stop));
    } catch (const Reached&) {
    }
    // The library sets distances to the largest int at the start of a search, so an end that was
    // not reached still holds that value.
    const int d = distance[static_cast<std::size_t>(to)];
    return d == std::numeric_limits<int>::max() ? -1 : d;
  }
};
#endif

// The start is not charged, as only entering a tile costs: slots with costs 2, 3, 1 sum to 4. An
// empty path gives -1, matching BoostGraph::Cost.
int PathCost(const std::vector<int>& path, const FloorGraph& g) {
  if (path.empty()) return -1;
  int sum = 0;
  for (std::size_t i = 1; i < path.size(); ++i) sum += g.cost[static_cast<std::size_t>(path[i])];
  return sum;
}

// Between two random tiles; reports the median of the single searches as well.
void BM_FindPathLevel5(benchmark::State& state) {
  engine::Scene scene("Bench");
  auto* planet = scene.CreateObject("Planet")->AddComponent<Hexsphere>();
  auto* nav = scene.CreateObject("Nav")->AddComponent<NavigationManager>();
  planet->detailLevel = 5;
  planet->navManager = nav;
  planet->BuildPlanet();
  std::mt19937 rng(42);
  const bool obstacles = state.range(0) != 0;
  // With obstacles a tile costs 1 to 4 and about one in six is blocked; otherwise each costs 1 and
  // is open. The fixed seed repeats the same map from run to run.
  for (auto& t : planet->tiles) {
    t->pathCost = obstacles ? static_cast<int>(rng() % 4) + 1 : 1;
    t->navigable = !obstacles || rng() % 6 != 0;
  }
  // Must follow the loop above, because the graph copies costs and walkability.
  FloorGraph floor(planet->tiles);
#ifdef HEXPLANET_BENCH_BOOST_GRAPH
  BoostGraph boostGraph(floor);
  double library = 0.0;
#endif
  std::unordered_map<const Tile*, int> slot;
  for (std::size_t i = 0; i < planet->tiles.size(); ++i) slot[planet->tiles[i].Get()] = static_cast<int>(i);
  std::vector<double> micros;
  double game = 0.0, plain = 0.0;
  unsigned turn = 0;
  TilePath path;
  for (auto _ : state) {
    // Either end may be a blocked tile. Both searches must then report no path, and such a query
    // counts in the times like the others.
    const int a = static_cast<int>(rng() % planet->tiles.size());
    int b = a;
    while (b == a) b = static_cast<int>(rng() % planet->tiles.size());
    bool found = false;
    std::vector<int> expected;
    // Each goes first every other time, so neither always finds the caches the other left.
    const bool floorFirst = (turn++ & 1) != 0;
    if (floorFirst) plain += Seconds([&] { expected = floor.Path(a, b); });
    const double g = Seconds([&] { found = nav->findPath(planet->tiles[static_cast<std::size_t>(a)].Get(), planet->tiles[static_cast<std::size_t>(b)].Get(), path); });
    if (!floorFirst) plain += Seconds([&] { expected = floor.Path(a, b); });
    std::vector<int> walked;
    // A TilePath can only be read by popping, so a copy is emptied. Its tiles become slots, top
    // first, to be compared with the floor's start-to-end list; this happens outside the timed
    // calls.
    for (TilePath copy = path; !copy.empty(); copy.pop()) walked.push_back(slot.at(copy.top().Get()));
    // Both must agree on whether a path exists and, if so, on each tile of it, ties included.
    if (found != !expected.empty() || (found && walked != expected)) {
      state.SkipWithError("the floor's path differs from the game's");
      return;
    }
#ifdef HEXPLANET_BENCH_BOOST_GRAPH
    int cost = 0;
    library += Seconds([&] { cost = boostGraph.Cost(a, b); });
    // Only the cost is compared, as the library may pick another of several equally cheap paths.
    if (cost != PathCost(expected, floor)) {
      state.SkipWithError("the graph library's cost differs from the game's");
      return;
    }
#endif
    game += g;
    micros.push_back(g * 1e6);
    state.SetIterationTime(g);
  }
  // Puts just the middle element in its sorted place, which is cheaper than a full sort. With an
  // even number of searches it is the upper of the two middle ones: index 2 of 4.
  std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["vs_floor"] = game / plain;
#ifdef HEXPLANET_BENCH_BOOST_GRAPH
  state.counters["vs_boost_graph"] = game / library;
#endif
}
// Argument 0 is the open planet with equal costs, 1 the one with mixed costs and blocked tiles.
BENCHMARK(BM_FindPathLevel5)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
