// Path finding over the planet's tile graph, and showing a found path as a line.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/LineRenderer.h"
#include "planet/TileList.h"
#include "planet/TilePath.h"

class Tile;

class NavigationManager : public engine::Component {
 public:
  /// The planet's tiles, handed over by the planet.
  TileList worldTiles;
  engine::Ref<engine::LineRenderer> pathRenderer;

  /// Takes the tile list; also call it after editing the neighbour lists of tiles already given.
  void setWorldTiles(const std::vector<engine::Ref<Tile>>& tiles);

  /// Cheapest walk from start to end (entering a tile costs its pathCost) over walkable tiles,
  /// start on top of pathStack; false (and an empty stack) when there is none. Ties go to the
  /// tile earlier in worldTiles, and the search ends when the end is first reached.
  bool findPath(Tile* start, Tile* end, TilePath& pathStack);
  /// Every tile reachable from start through walkable neighbours, in depth-first visiting order.
  std::vector<Tile*> DFS(Tile* start);
  /// Shows the path as a line through the tile centres; the stack is emptied.
  void drawPath(TilePath* pathStack);

 private:
  // A place in one search (not a character type, so its stores alias nothing else).
  enum class Place : std::uint8_t { Shut, Open, Picked };

  /// worldTiles with neighbours resolved to places in the list, kept while nothing changes.
  struct Graph {
    std::vector<Tile*> tiles;      // nullptr for a destroyed tile
    std::vector<int> firstSlot;    // the first place of the same tile (duplicates point back)
    std::vector<int> adjacency;    // neighbour places, -1 for tiles outside the list
    std::vector<int> adjacencyStart;
    bool closed = false;           // every live neighbour is in the list
    std::uint64_t mark = 0;        // tiles carry it while their searchSlot_ is valid here
    std::uint64_t tileVersion = 0;
    std::uint64_t listVersion = 0;
    bool valid = false;
    // The tiles' walking values, read again when any tile's value changes.
    std::vector<Place> openAt;  // Open for a walkable tile at its first place, else Shut
    std::vector<int> cost;
    std::size_t openCount = 0;
    std::uint64_t valuesVersion = 0;
    bool valuesValid = false;
  };

  void Walk(Tile* start, std::uint64_t pass, std::vector<Tile*>& visited);
  void RefreshGraph();
  void Resolve();
  int SlotOf(const Tile* t) const;

  Graph graph_;
  std::vector<int> distance_;
  std::vector<int> predecessor_;
  std::vector<Place> state_;         // per place, reset each search
  std::vector<std::uint64_t> heap_;  // room for one entry per improvement (the most a search makes) and one
  std::vector<Tile*> walked_;
};
