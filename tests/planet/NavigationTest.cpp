/*
 * Compares path search and flood fills with simple reference versions, and checks regions, path
 * drawing and unit movement against fixed rules. The references scan lists in order and so settle
 * ties in one definite way; the tested search must return the same tile sequence, not just an
 * equally cheap one. Planet() links a manager to a planet before building it, and the tests then
 * change costs and walkability directly on the tiles. Paths are stacks with the start on top, and
 * drawing one uses it up.
 */
#include "planet/NavigationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <queue>
#include <random>
#include <vector>

#include "PlanetFixture.h"
#include "engine/services/Random.h"
#include "engine/visual/LineRenderer.h"
#include "planet/MobileUnit.h"
#include "planet/NavigationDemo.h"

namespace {

// The stack arrives by value, so emptying this copy leaves the caller's path intact.
std::vector<Tile*> Contents(TilePath path) {
  std::vector<Tile*> out;
  for (; !path.empty(); path.pop()) out.push_back(path.top().Get());
  return out;
}

bool Contains(const std::vector<Tile*>& list, const Tile* t) { return std::find(list.begin(), list.end(), t) != list.end(); }

/// Depth-first walk written the plain way, with a list as the visited set.
std::vector<Tile*> ReferenceDfs(Tile* start) {
  // Tiles are marked when popped, not when pushed, so one can be on the stack several times. The
  // start is not tested for walkability, and the neighbour pushed last is visited first.
  std::vector<Tile*> visited, stack{start};
  while (!stack.empty()) {
    Tile* t = stack.back();
    stack.pop_back();
    if (Contains(visited, t)) continue;
    visited.push_back(t);
    for (auto& n : t->neighborTiles)
      if (n && n->navigable) stack.push_back(n.Get());
  }
  return visited;
}

/// The search with an open list scanned linearly for the first smallest distance.
bool ReferenceFindPath(const std::vector<engine::Ref<Tile>>& world, Tile* start, Tile* end, std::vector<Tile*>& path) {
  path.clear();
  if (!start->navigable || !end->navigable) return false;
  // This check follows neighbour links and ignores world, whereas the search below only picks
  // tiles listed in world.
  if (!Contains(ReferenceDfs(start), end)) return false;
  std::map<Tile*, int> dist;
  std::map<Tile*, Tile*> prev;
  std::vector<Tile*> open;
  for (auto& r : world)
    if (r->navigable) {
      // INT_MAX marks a tile not reached yet. The scan below passes over such tiles, so dist[u] +
      // pathCost never starts from INT_MAX and cannot overflow that way.
      dist[r.Get()] = INT_MAX;
      open.push_back(r.Get());
    }
  dist[start] = 0;
  bool found = false;
  while (!open.empty() && !found) {
    // Only a strictly smaller distance replaces the choice, so the earliest tile in open wins a
    // tie: with distances 2, 1, 1 the second entry is taken.
    int best = -1;
    for (int i = 0; i < static_cast<int>(open.size()); ++i)
      if (dist[open[static_cast<std::size_t>(i)]] < INT_MAX &&
          (best < 0 || dist[open[static_cast<std::size_t>(i)]] < dist[open[static_cast<std::size_t>(best)]]))
        best = i;
    // Walkable tiles remain but none can be reached. A search from a tile to itself also ends here
    // when the world holds a cut-off walkable tile.
    if (best < 0) return false;
    Tile* u = open[static_cast<std::size_t>(best)];
    open.erase(open.begin() + best);
    for (auto& ref : u->neighborTiles) {
      Tile* v = ref.Get();
      if (!v || !v->navigable || !Contains(open, v)) continue;
      if (dist[u] + v->pathCost < dist[v]) {
        dist[v] = dist[u] + v->pathCost;
        prev[v] = u;
      }
      // Stopping before end itself is picked still gives the cheapest cost. Entering end costs the
      // same from any side, and with positive costs tiles are picked in rising distance, so the
      // first one beside end is the best way in. If end costs 2, a neighbour at 3 gives 5 and a
      // later one at 4 gives 6.
      if (v == end) {
        found = true;
        break;
      }
    }
  }
  // The start has no entry in prev, which ends the walk back.
  for (Tile* t = end; t; t = prev.count(t) ? prev[t] : nullptr) path.push_back(t);
  std::reverse(path.begin(), path.end());  // start first, as the stack pops
  return true;
}

/// Cheapest cost from start to end by a textbook Dijkstra, or -1.
int CheapestCost(Tile* start, Tile* end) {
  std::map<Tile*, int> best{{start, 0}};
  using Item = std::pair<int, Tile*>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
  q.push({0, start});
  while (!q.empty()) {
    auto [d, t] = q.top();
    q.pop();
    // A tile is queued again for each improvement, so an entry that no longer matches best is
    // stale.
    if (d != best[t]) continue;
    if (t == end) return d;
    for (auto& n : t->neighborTiles) {
      if (!n->navigable) continue;
      const int nd = d + n->pathCost;
      // The count test comes first because best[] on an unknown tile would insert a zero and make
      // it look free to reach.
      if (!best.count(n.Get()) || nd < best[n.Get()]) {
        best[n.Get()] = nd;
        q.push({nd, n.Get()});
      }
    }
  }
  return -1;
}

class NavigationTest : public PlanetFixture {
 protected:
  // The manager is set before BuildPlanet because the build hands it the tiles. A second call adds
  // another planet and manager to the same scene and points nav at the new one.
  Hexsphere* Planet(int level) {
    Hexsphere* planet = MakePlanet(level);
    nav = scene.CreateObject("Nav")->AddComponent<NavigationManager>();
    planet->navManager = nav;
    planet->BuildPlanet();
    return planet;
  }
  NavigationManager* nav = nullptr;
};

TEST_F(NavigationTest, FindPathMatchesTheLinearScanOnRandomPlanets) {
  // The standard fixes the output of mt19937, so this seed gives the same costs and pairs on every
  // platform.
  std::mt19937 rng(1234);
  for (int level = 0; level <= 3; ++level) {
    Hexsphere* planet = Planet(level);
    const auto n = planet->tiles.size();
    for (int round = 0; round < 4; ++round) {
      // Costs from a small range make many ties; round 0 keeps the default costs and walkability.
      for (auto& t : planet->tiles) {
        t->pathCost = round == 0 ? 1 : static_cast<int>(rng() % 4) + 1;
        t->navigable = round == 0 || rng() % 5 != 0;
      }
      // The reference searches its open list for each tile and neighbour, so its work grows at
      // least with the square of the tile count; level 3 has 642 tiles and gets fewer pairs.
      for (int pair = 0; pair < (level == 3 ? 15 : 30); ++pair) {
        Tile* a = At(planet, rng() % n);
        Tile* b = At(planet, rng() % n);
        std::vector<Tile*> expected;
        const bool expectedOk = ReferenceFindPath(planet->tiles, a, b, expected);
        TilePath path;
        ASSERT_EQ(nav->findPath(a, b, path), expectedOk) << level << " " << round << " " << pair;
        ASSERT_EQ(Contents(path), expected) << level << " " << round << " " << pair;
        if (expectedOk && a != b) {
          // The start's own cost is left out, as in CheapestCost. This check does not depend on
          // tie-breaking and would catch a mistake common to the reference and the tested search.
          int cost = 0;
          for (std::size_t i = 1; i < expected.size(); ++i) cost += expected[i]->pathCost;
          EXPECT_EQ(cost, CheapestCost(a, b));
        }
      }
    }
  }
}

TEST_F(NavigationTest, FindPathMatchesTheLinearScanOnPartialAndChangingTileLists) {
  std::mt19937 rng(99);
  Hexsphere* planet = Planet(2);
  auto* other = scene.CreateObject("Other")->AddComponent<NavigationManager>();
  for (auto& t : planet->tiles) t->pathCost = static_cast<int>(rng() % 3) + 1;
  // A list with a gap: neighbours outside it are walked by the reachability check only.
  std::vector<engine::Ref<Tile>> part(planet->tiles.begin(), planet->tiles.begin() + 100);
  part.push_back(planet->tiles[3]);  // a repeat
  // Both ends come from the whole planet, so they may lie outside the list. A destroyed tile reads
  // as null and its pair is skipped.
  const auto compare = [&](NavigationManager* manager, const std::vector<engine::Ref<Tile>>& list) {
    for (int pair = 0; pair < 40; ++pair) {
      Tile* a = At(planet, rng() % planet->tiles.size());
      Tile* b = At(planet, rng() % planet->tiles.size());
      if (!a || !b) continue;
      std::vector<Tile*> expected;
      const bool ok = ReferenceFindPath(list, a, b, expected);
      TilePath path;
      ASSERT_EQ(manager->findPath(a, b, path), ok) << pair;
      ASSERT_EQ(Contents(path), expected) << pair;
    }
  };
  nav->setWorldTiles(part);
  other->setWorldTiles(planet->tiles);
  compare(nav, part);
  compare(other, planet->tiles);  // two managers over the same tiles take turns
  compare(nav, part);
  // From here the list also changes without setWorldTiles, so a search has to work from the
  // current contents and not from what the setter last saw.
  nav->worldTiles.resize(50);  // edited in place
  compare(nav, nav->worldTiles);
  nav->worldTiles.set(0, planet->tiles[60]);
  nav->worldTiles.push_back(planet->tiles[0]);
  compare(nav, nav->worldTiles);
  nav->worldTiles = part;  // replaced without setWorldTiles
  compare(nav, part);
  nav->setWorldTiles({});
  compare(nav, {});
  // A destroyed tile drops out of the graph.
  scene.DestroyImmediate(&At(planet, 10)->Object());
  // The manager keeps its full list with a dead entry at index 10, while the reference gets live
  // tiles only. Equal results mean the dead entry is ignored.
  std::vector<engine::Ref<Tile>> live;
  for (auto& t : planet->tiles)
    if (t) live.push_back(t);
  compare(other, live);
}

TEST_F(NavigationTest, FindPathEdgeCases) {
  Hexsphere* planet = Planet(1);
  Tile* a = At(planet, 0);
  Tile* nb = a->neighborTiles[2].Get();
  TilePath path;
  ASSERT_TRUE(nav->findPath(a, nb, path));
  EXPECT_EQ(Contents(path), (std::vector<Tile*>{a, nb}));

  // Start equal to end: one tile while everything walkable is reachable.
  ASSERT_TRUE(nav->findPath(a, a, path));
  EXPECT_EQ(Contents(path), (std::vector<Tile*>{a}));
  // Wall off one tile's neighbours: now the walkable island is not reachable and the scan runs dry.
  Tile* island = At(planet, 30);
  for (auto& n : island->neighborTiles) n->navigable = false;
  // The start may be one of the neighbours just blocked. Reopening it can leave the island
  // reachable, so the reference walk decides whether the checks below apply.
  a->navigable = true;
  if (!Contains(ReferenceDfs(a), island)) {
    EXPECT_FALSE(nav->findPath(a, a, path));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(nav->findPath(a, island, path));
  }

  nb->navigable = false;
  // A leftover entry, to show that a failed search empties the path it is given.
  path.push(a);
  EXPECT_FALSE(nav->findPath(nb, a, path));
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(nav->findPath(a, nb, path));
}

TEST_F(NavigationTest, FindPathSeesWalkingValuesChangedBetweenSearches) {
  Hexsphere* planet = Planet(2);
  Tile* a = At(planet, 40);
  Tile* m = a->neighborTiles[0].Get();
  Tile* b = nullptr;  // two steps from a, through m among others
  // Keeps the last neighbour of m that is neither a nor next to a.
  for (auto& n : m->neighborTiles) {
    bool near = n.Get() == a;
    for (auto& x : a->neighborTiles) near = near || x == n;
    if (!near) b = n.Get();
  }
  ASSERT_NE(b, nullptr);
  // Every other way of two steps costs more, so the first search goes through m.
  for (auto& n : a->neighborTiles)
    if (n.Get() != m) n->pathCost = 5;
  // These two tiles only supply values to copy later; the assertion below keeps them clear of a, m
  // and b.
  Tile* dear = At(planet, 100);
  Tile* shut = At(planet, 101);
  ASSERT_TRUE(dear != a && dear != m && dear != b && shut != a && shut != m && shut != b);
  dear->pathCost = 50;
  shut->navigable = false;
  TilePath path;
  ASSERT_TRUE(nav->findPath(a, b, path));
  EXPECT_EQ(Contents(path), (std::vector<Tile*>{a, m, b}));

  // Values copied from another tile are seen by the next search like any other write.
  m->pathCost = dear->pathCost;
  // Going through m now costs 50 + 1 = 51, while stepping off a onto another neighbour costs 5, so
  // the way round is cheaper.
  ASSERT_TRUE(nav->findPath(a, b, path));
  EXPECT_FALSE(Contains(Contents(path), m));
  m->pathCost = 1;
  ASSERT_TRUE(nav->findPath(a, b, path));
  EXPECT_EQ(Contents(path), (std::vector<Tile*>{a, m, b}));
  m->navigable = shut->navigable;
  ASSERT_TRUE(nav->findPath(a, b, path));
  EXPECT_FALSE(Contains(Contents(path), m));
}

TEST_F(NavigationTest, FindPathDropsADestroyedTileThatNeverStarted) {
  Hexsphere* planet = Planet(2);
  Tile* a = At(planet, 0);
  Tile* b = nullptr;
  TilePath path;
  // A path of six or more tiles ensures that the three-tile route found later can only come from
  // the shortcut.
  for (auto& t : planet->tiles)
    if (nav->findPath(a, t.Get(), path) && path.size() >= 6) {
      b = t.Get();
      break;
    }
  ASSERT_NE(b, nullptr);
  // A shortcut tile on an inactive object: it never starts, so it is never told it is destroyed.
  engine::SceneObject* loose = scene.CreateObject("Loose");
  loose->SetActive(false);
  Tile* shortcut = loose->AddComponent<Tile>();
  // Links are one-way entries: a must list the shortcut for the search to enter it, and the
  // shortcut must list b for the search to leave it.
  shortcut->neighborTiles = {a, b};
  a->neighborTiles.push_back(shortcut);
  b->neighborTiles.push_back(shortcut);
  std::vector<engine::Ref<Tile>> list(planet->tiles.begin(), planet->tiles.end());
  list.push_back(shortcut);
  nav->setWorldTiles(list);
  ASSERT_TRUE(nav->findPath(a, b, path));
  EXPECT_EQ(Contents(path), (std::vector<Tile*>{a, shortcut, b}));

  scene.DestroyImmediate(loose);
  // The manager, a and b still refer to the destroyed tile, so every one of those dead references
  // has to be skipped for the long way to return.
  ASSERT_TRUE(nav->findPath(a, b, path));
  const auto tiles = Contents(path);
  EXPECT_GE(tiles.size(), 6u);
  EXPECT_FALSE(Contains(tiles, nullptr));
}

TEST_F(NavigationTest, FindPathTakesACheapDetourAroundAnExpensiveTile) {
  Hexsphere* planet = Planet(2);
  // From a tile to a neighbour of its neighbour m: m costs 10, any other two-step way costs 2.
  Tile* a = At(planet, 40);
  Tile* m = a->neighborTiles[0].Get();
  Tile* b = nullptr;
  for (auto& n : m->neighborTiles)
    if (n.Get() != a && !Contains(std::vector<Tile*>{}, n.Get())) {
      bool adjacentToA = false;
      for (auto& x : a->neighborTiles) adjacentToA = adjacentToA || x == n;
      if (!adjacentToA) b = n.Get();
    }
  ASSERT_NE(b, nullptr);
  m->pathCost = 10;
  TilePath path;
  ASSERT_TRUE(nav->findPath(a, b, path));
  const auto tiles = Contents(path);
  EXPECT_FALSE(Contains(tiles, m));
  EXPECT_EQ(tiles.front(), a);
  EXPECT_EQ(tiles.back(), b);
  // The ring around m has at most six tiles and includes a and b, so they are at most three steps
  // apart along it. That makes four tiles and a cost of 3, against 10 + 1 through m.
  EXPECT_LE(tiles.size(), 4u);
}

TEST_F(NavigationTest, DfsVisitsWalkableTilesDepthFirstInNeighbourOrder) {
  Hexsphere* planet = Planet(2);
  std::mt19937 rng(7);
  // Blocks about a third of the tiles, so walks meet dead ends and a start may itself be blocked.
  for (auto& t : planet->tiles) t->navigable = rng() % 3 != 0;
  for (std::size_t i : {0u, 17u, 100u}) {
    EXPECT_EQ(nav->DFS(At(planet, i)), ReferenceDfs(At(planet, i)));
    EXPECT_EQ(nav->DFS(At(planet, i)).front(), At(planet, i));  // also when not walkable itself
  }
}

TEST_F(NavigationTest, ConnectedGroupFloodsThroughNeighboursOfTheSameGroup) {
  Hexsphere* planet = Planet(2);
  Tile* lone = At(planet, 5);
  lone->SetGroupID(3);
  EXPECT_EQ(lone->GetConnectedGroup(), (std::vector<Tile*>{lone}));

  // A tile and its ring in group 1; the ring's own neighbours elsewhere stay 0.
  Tile* centre = At(planet, 60);
  centre->SetGroupID(1);
  for (auto& n : centre->neighborTiles) n->SetGroupID(1);
  const auto group = centre->GetConnectedGroup();
  // The centre plus six neighbours, which holds only if tile 60 is a hexagon.
  EXPECT_EQ(group.size(), 7u);
  EXPECT_EQ(group.front(), centre);
  // Visiting order: the last neighbour pushed is the first visited.
  EXPECT_EQ(group[1], centre->neighborTiles.back().Get());
  for (Tile* t : group) EXPECT_EQ(t->GroupID, 1);
}

TEST_F(NavigationTest, DrawPathPutsOnePointPerTileAndEmptiesTheStack) {
  Hexsphere* planet = Planet(2);
  auto* line = scene.CreateObject("Line")->AddComponent<engine::LineRenderer>();
  // Switched off first, so that the later check shows drawPath turning it on.
  line->SetEnabled(false);
  nav->pathRenderer = line;
  nav->drawPath(nullptr);
  EXPECT_EQ(line->PositionCount(), 0);

  Tile* a = At(planet, 0);
  Tile* b = nullptr;
  TilePath path;
  for (auto& t : planet->tiles) {
    if (nav->findPath(a, t.Get(), path) && path.size() == 5) {
      b = t.Get();
      break;
    }
  }
  ASSERT_NE(b, nullptr);
  // Copied before drawing, because drawPath pops the stack it is given.
  const auto tiles = Contents(path);
  nav->drawPath(&path);
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(line->Enabled());
  ASSERT_EQ(line->PositionCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(line->GetPosition(i), tiles[static_cast<std::size_t>(i)]->center());
}

TEST_F(NavigationTest, PathDrawingDemoSelectsThenDrawsAndClears) {
  Hexsphere* planet = Planet(1);
  auto* line = scene.CreateObject("Line")->AddComponent<engine::LineRenderer>();
  nav->pathRenderer = line;
  Tile* a = At(planet, 0);
  Tile* far = At(planet, 41);
  Tile* blocked = At(planet, 20);
  // The first call picks the start; a later call on a different, reachable tile draws the route
  // from it.
  a->pathfindingDrawDemo();
  a->pathfindingDrawDemo();  // the same tile again: nothing
  EXPECT_EQ(line->PositionCount(), 0);
  blocked->navigable = false;
  blocked->pathfindingDrawDemo();  // no path: the selection stays
  EXPECT_EQ(line->PositionCount(), 0);
  far->pathfindingDrawDemo();
  EXPECT_GT(line->PositionCount(), 2);
  EXPECT_EQ(line->GetPosition(0), a->center());
  // The selection was cleared: the next tile selects afresh.
  const int drawn = line->PositionCount();
  far->pathfindingDrawDemo();
  EXPECT_EQ(line->PositionCount(), drawn);
}

TEST_F(NavigationTest, RegionsAtLevelTwoOnlyRemovePlacedObjects) {
  Hexsphere* planet = Planet(2);
  Tile* t = At(planet, 3);
  t->placeObject(scene.CreateObject("thing"));
  // A group set by hand has to survive, since at this level the generator leaves group ids alone.
  At(planet, 4)->SetGroupID(4);
  planet->generateRandomRegions();
  EXPECT_TRUE(t->PlacedObjects.empty());
  EXPECT_EQ(At(planet, 4)->GroupID, 4);
  EXPECT_EQ(At(planet, 5)->GroupID, 0);
}

TEST_F(NavigationTest, RegionsAtLevelThreeLeaveConsistentGroupsHeightsAndWalkability) {
  // Random is seeded through a static call, so fixing the seed here keeps the regions independent
  // of numbers drawn by earlier tests.
  engine::Random::Seed(99);
  Hexsphere* planet = Planet(3);
  planet->generateRandomRegions();
  std::map<int, int> counts;
  const std::map<int, float> heights{{0, 0.0f}, {1, 0.02f}, {2, 0.02f}, {3, 0.01f}, {4, 0.01f}, {5, 0.03f}};
  for (auto& ref : planet->tiles) {
    Tile* t = ref.Get();
    ++counts[t->GroupID];
    ASSERT_TRUE(heights.count(t->GroupID)) << t->GroupID;
    EXPECT_NEAR(t->ExtrudedHeight, heights.at(t->GroupID), 1e-6f) << t->GroupID;
    EXPECT_EQ(t->navigable, t->GroupID != 0);
    bool besideZero = false;
    for (auto& n : t->neighborTiles) besideZero = besideZero || n->GroupID == 0;
    // Groups 1 and 3 never touch group 0, while 2 and 4 always do. The height table gives 1 and 2
    // the same height, and likewise 3 and 4.
    if (t->GroupID == 1 || t->GroupID == 3) {
      EXPECT_FALSE(besideZero);
    }
    if (t->GroupID == 2 || t->GroupID == 4) {
      EXPECT_TRUE(besideZero);
    }
    EXPECT_EQ(t->range == -1 || t->range == 19, true);
    // The group id indexes GroupMaterials, so the fixture's default of six materials just covers
    // ids 0 to 5.
    EXPECT_EQ(t->tileRenderer->SharedMaterial(), planet->GroupMaterials[static_cast<std::size_t>(t->GroupID)]);
  }
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[1] + counts[2], 0);
  EXPECT_GT(counts[3] + counts[4], 0);
}

TEST_F(NavigationTest, RegionsAtLevelFiveMarkSeedsOnly) {
  engine::Random::Seed(5);
  Hexsphere* planet = Planet(5);
  planet->generateRandomRegions();
  int seeds = 0;
  for (auto& ref : planet->tiles) {
    Tile* t = ref.Get();
    ASSERT_TRUE(t->GroupID == 0 || t->GroupID == 2);
    EXPECT_EQ(t->navigable, t->GroupID == 2);
    // Seeds are the walkable group 2 tiles with range 20; the others stay in group 0 with range
    // -1.
    EXPECT_EQ(t->range, t->GroupID == 2 ? 20 : -1);
    EXPECT_GE(t->InitID, 0);
    EXPECT_LT(t->InitID, 48 * 6);
    EXPECT_EQ(t->ExtrudedHeight, 0.0f);
    seeds += t->GroupID == 2;
  }
  EXPECT_GT(seeds, 10);
}

class WalkingTest : public NavigationTest {
 protected:
  MobileUnit* MakeUnit(Hexsphere* planet, Tile* on) {
    auto* unit = scene.CreateObject("Unit")->AddComponent<MobileUnit>();
    unit->parentPlanet = planet;
    unit->moveSpeed = 2.0f;
    unit->currentTile = on;
    // The unit stands on the face centre of its current tile, so tile and position agree before
    // the first move.
    unit->GetTransform().SetPosition(on->FaceCenter());
    return unit;
  }
};

TEST_F(WalkingTest, UnitWalksTheWholePathTileByTile) {
  Hexsphere* planet = Planet(2);
  Tile* a = At(planet, 0);
  Tile* b = At(planet, 50);
  // Raises the goal, so the final position check covers a face centre lifted by extrusion.
  b->SetExtrusionHeight(0.1f);
  MobileUnit* unit = MakeUnit(planet, a);
  TilePath path;
  ASSERT_TRUE(nav->findPath(a, b, path));
  const auto tiles = Contents(path);
  ASSERT_GE(tiles.size(), 3u);
  unit->moveOnPath(path);
  EXPECT_TRUE(unit->moving);
  std::vector<Tile*> reached{unit->currentTile.Get()};
  // The limit of 200 frames turns a unit that never arrives into a failed check instead of an
  // endless loop.
  for (int frame = 0; frame < 200 && unit->moving; ++frame) {
    scene.Frame(0.05f);
    // Sampled once a frame, so passing two tiles within one frame would lose one here and fail the
    // comparison with the path.
    if (unit->currentTile.Get() != reached.back()) reached.push_back(unit->currentTile.Get());
    const glm::vec3 p = unit->GetTransform().Position();
    if (unit->moving) {
      // 0.5 is the cosine of 60 degrees, so the unit may tilt on slopes but must stay roughly
      // upright on the sphere.
      EXPECT_GT(glm::dot(unit->GetTransform().Up(), glm::normalize(p)), 0.5f);
    }
  }
  EXPECT_FALSE(unit->moving);
  EXPECT_EQ(reached, tiles);
  EXPECT_LT(glm::length(unit->GetTransform().Position() - b->FaceCenter()), 1e-5f);
}

TEST_F(WalkingTest, DemoWalksToAClickedTileOnlyWhenSelectedAndIdle) {
  Hexsphere* planet = Planet(1);
  Hexsphere::planetInstances.clear();
  scene.Frame(0.02f);  // starts: the planet registers
  ASSERT_EQ(Hexsphere::planetInstances.front().Get(), planet);
  Tile* a = At(planet, 0);
  Tile* b = At(planet, 41);
  MobileUnit* unit = MakeUnit(planet, a);
  auto* demo = scene.CreateObject("Demo")->AddComponent<NavigationDemo>();
  demo->Unit = unit;
  // Gives the demo a frame to start before the first press is sent.
  scene.Frame(0.02f);
  scene.SendPointerPress(b->Object());
  EXPECT_FALSE(unit->moving);  // not selected
  demo->selected = true;
  scene.SendPointerPress(b->Object());
  EXPECT_TRUE(unit->moving);
  scene.Frame(0.05f);
  Tile* during = unit->currentTile.Get();
  scene.SendPointerPress(a->Object());  // ignored while walking
  for (int frame = 0; frame < 400 && unit->moving; ++frame) scene.Frame(0.05f);
  // Ending on b and not on a shows that the press made during the walk was dropped.
  EXPECT_EQ(unit->currentTile.Get(), b);
  EXPECT_NE(during, nullptr);
  scene.DestroyImmediate(&demo->Object());
  // The action is static and outlives the scene, so the demo must remove its handler when
  // destroyed, or a later press would still reach it.
  EXPECT_TRUE(Tile::OnTileClickedAction.Empty());
}

}  // namespace
