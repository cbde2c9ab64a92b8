/*
 * Turns tile clicks into walks: a click passes the guards, the first planet's navigation manager
 * fills a path, and the unit walks it.
 */
#include "planet/NavigationDemo.h"

#include "planet/Hexsphere.h"
#include "planet/MobileUnit.h"
#include "planet/NavigationManager.h"
#include "planet/Tile.h"

void NavigationDemo::OnStart() { Tile::OnTileClickedAction.Subscribe(this, &NavigationDemo::OnTileClicked); }

// The action belongs to Tile, not to this component, so the subscription must be dropped here.
void NavigationDemo::OnDestroyed() { Tile::OnTileClickedAction.Unsubscribe(this, &NavigationDemo::OnTileClicked); }

void NavigationDemo::OnTileClicked(Tile* tile) {
  MobileUnit* unit = Unit.Get();
  if (!unit || unit->moving || !selected) return;
  if (Hexsphere::planetInstances.empty()) return;
  Hexsphere* planet = Hexsphere::planetInstances.front().Get();
  NavigationManager* nav = planet ? planet->navManager.Get() : nullptr;
  if (!nav) return;
  TilePath path;
  // A unit without a current tile passes null, which findPath answers with false.
  if (nav->findPath(unit->currentTile.Get(), tile, path)) unit->moveOnPath(std::move(path));
}
