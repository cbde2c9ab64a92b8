// The water of a level: tiles the character swims in, each a zone with its own drowning clock.
#include "app/LevelWater.h"

#include <set>
#include <string>

#include "app/LevelPieces.h"
#include "core/Constants.h"
#include "planet/Tile.h"
#include "player/WaterController.h"

void BuildLevelWater(LevelContext& context, const LevelNode& water) {
  std::set<int> tiles;
  for (const LevelNode& entry : water.Items()) {
    entry.Expect({"tile", "radius"});
    const LevelNode at = entry["tile"];
    Tile& tile = context.TileAt(at);
    const int index = at.Int();
    if (!tiles.insert(index).second) at.Fail("tile " + std::to_string(index) + " is water already");
    engine::SceneObject* zone = levelpieces::CreateOnTile(context, entry, "Water " + std::to_string(index));
    zone->SetTag(Constants::Tags::WATER);
    zone->AddComponent<WaterController>();
    levelpieces::AddZone(*zone, levelpieces::ZoneRadius(entry, tile));
  }
}
