// Reading and placing what the world sections of a level share: resource and weapon kinds,
// amounts, names, things standing on tiles and the zones the character walks into.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/LevelContext.h"
#include "core/Pair.h"
#include "core/ResourceType.h"
#include "core/WeaponType.h"
#include "engine/scene/SceneObject.h"

class GameOverScreen;
class Tile;

namespace levelpieces {

/// Largest amount a level may ask for or pay out in one place.
inline constexpr int kLargestAmount = 1000000;

/// A resource kind by its name ("Wood").
ResourceType ResourceOf(const LevelNode& node);
/// A tool kind by its name ("Axe").
WeaponType WeaponOf(const LevelNode& node);

/// A non-empty list of {"resource": NAME, "amount": N} with N ≥ 1 and no kind twice, in order.
std::vector<Pair<ResourceType, int>> ResourceAmounts(const LevelNode& list, const char* what);

/// The member "name": a non-empty text not yet in `taken` (which then holds it).
std::string UniqueName(const LevelNode& entry, std::set<std::string>& taken, const char* kind);

/// Creates `name` standing upright on the tile the member "tile" names, as a child of the tile.
engine::SceneObject* CreateOnTile(LevelContext& context, const LevelNode& entry, const std::string& name);

/// About half the distance from the tile's middle to its neighbours', in world units: a zone of
/// this radius covers the tile and little of the tiles around it.
float TileRadius(const Tile& tile);

/// A number above 0 and at most `max`.
float Positive(const LevelNode& node, float max, const char* what);

/// The optional member "radius", defaulting to the radius of the object's tile.
float ZoneRadius(const LevelNode& entry, const Tile& tile);

/// A trigger sphere on `object` that the character's locator zone meets.
void AddZone(engine::SceneObject& object, float radius);

/// The scene's game-over screen; one hidden screen with a rate button is made when none exists.
GameOverScreen& EnsureGameOverScreen(engine::Scene& scene);

}  // namespace levelpieces
