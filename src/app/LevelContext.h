// What the parts of a level build share while it loads: the scene, the planet and its tiles.
#pragma once

#include <string>

#include "app/LevelNode.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Color.h"

class Hexsphere;
class Tile;

struct LevelContext {
  engine::Scene& scene;
  Hexsphere* planet = nullptr;

  /// The planet tile a member names by its index ("tile": 12); refuses indices the planet lacks.
  Tile& TileAt(const LevelNode& node) const;
  /// A colour written "#rrggbb" or "#rrggbbaa".
  static engine::Color ColorOf(const LevelNode& node);
};
