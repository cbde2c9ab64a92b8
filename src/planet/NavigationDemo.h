// Demonstration: a clicked tile sends the unit along the path from its tile to the clicked one.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

class MobileUnit;
class Tile;

class NavigationDemo : public engine::Component {
 public:
  engine::Ref<MobileUnit> Unit;
  /// The demonstration reacts to clicks only while this is set.
  bool selected = false;

  /// Finds the path from the unit's tile to tile on the first planet and walks it.
  void OnTileClicked(Tile* tile);

 protected:
  void OnStart() override;
  void OnDestroyed() override;
};
