// Path finding over the planet's tile graph, and showing a found path as a line.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/LineRenderer.h"
#include "planet/TilePath.h"

class Tile;

class NavigationManager : public engine::Component {
 public:
  /// The planet's tiles, handed over by the planet.
  std::vector<engine::Ref<Tile>> worldTiles;
  engine::Ref<engine::LineRenderer> pathRenderer;

  void setWorldTiles(const std::vector<engine::Ref<Tile>>& tiles) { worldTiles = tiles; }

  /// Cheapest walk from start to end (entering a tile costs its pathCost) over walkable tiles,
  /// start on top of pathStack; false (and an empty stack) when there is none.
  bool findPath(Tile* start, Tile* end, TilePath& pathStack);
  /// Every tile reachable from start through walkable neighbours, in depth-first visiting order.
  std::vector<Tile*> DFS(Tile* start);
  /// Shows the path as a line through the tile centres; the stack is emptied.
  void drawPath(TilePath* pathStack);

 private:
  struct Node {
    Tile* tile = nullptr;
    int distance = 0;
    int predecessor = -1;  // slot, or -1
    bool open = false;
  };
  void Walk(Tile* start, std::uint64_t pass, std::vector<Tile*>& visited);

  std::vector<Node> nodes_;
  std::vector<Tile*> walked_;
  std::vector<std::uint64_t> heap_;
};
