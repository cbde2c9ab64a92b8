// The enemies of a level: each guards the tile it stands on, watching a radius around it.
#include "app/LevelEnemies.h"

#include <set>
#include <string>

#include "app/LevelPieces.h"
#include "app/UnitBuilders.h"
#include "combat/Enemy.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/PlanetGrav.h"

namespace {

constexpr float kWatchRadius = 3.0f;

/// An enemy unit standing on `home`, a child of its tile, with the level's settings.
void BuildEnemy(engine::Scene& scene, Tile& home, const std::string& name, const LevelNode& entry) {
  const auto watchRadius = entry.Optional("watchRadius");
  const units::Foe foe = units::BuildEnemy(
      scene, home.Object(), home.FaceCenter(), home.GetTransform().Up(), entry["weaponLevel"].Int(1, 1000),
      watchRadius ? levelpieces::Positive(*watchRadius, 1000.0f, "a radius") : kWatchRadius, name);
  foe.enemy->fullHP = entry.Int("fullHP", 100, 1, levelpieces::kLargestAmount);
  foe.enemy->reviveTime = entry.Number("reviveTime", 5.0f, 0.0f, 86400.0f);
}

}  // namespace

void BuildLevelEnemies(LevelContext& context, const LevelNode& enemies) {
  // Units are held to the planet by its gravity.
  if (context.planet && !context.planet->GetComponent<PlanetGrav>()) context.planet->Object().AddComponent<PlanetGrav>();
  std::set<std::string> names;
  int index = 0;
  for (const LevelNode& entry : enemies.Items()) {
    entry.Expect({"name", "tile", "weaponLevel", "watchRadius", "fullHP", "reviveTime"});
    std::string name = "Enemy " + std::to_string(index++);
    if (entry.Has("name")) name = levelpieces::UniqueName(entry, names, "enemy");
    else if (!names.insert(name).second) entry.Fail("the name '" + name + "' is used by another enemy");
    BuildEnemy(context.scene, context.TileAt(entry["tile"]), name, entry);
  }
}
