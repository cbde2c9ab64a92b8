// A unit that walks from tile to tile along a found path, turning to face where it goes.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/time/Routine.h"
#include "planet/TilePath.h"

class Hexsphere;
class Tile;

class MobileUnit : public engine::Component {
 public:
  engine::Ref<Hexsphere> parentPlanet;
  /// Tiles per second.
  float moveSpeed = 1.0f;
  /// The last tile reached.
  engine::Ref<Tile> currentTile;
  bool moving = false;

  /// Starts walking the path (start tile on top); an empty path does nothing.
  void moveOnPath(TilePath path);

 private:
  engine::Routine Walk(TilePath path);
};
