// What a level places where no play can get to: on a hidden tile that no chain of holders opens.
#include "app/LevelReach.h"

#include <algorithm>
#include <set>

#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "opening/TileForOpening.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"

namespace {

/// The hidden tiles some order of openings reaches: a holder offers its candidates once its own
/// tile is open, a candidate once every tile it requires is open.
std::set<const HiddenTile*> Openable(const Hexsphere& planet) {
  std::vector<const HexOpeningCondition*> holders;
  for (const auto& tile : planet.tiles)
    if (tile)
      if (const auto* holder = tile->GetComponent<HexOpeningCondition>()) holders.push_back(holder);
  std::set<const HiddenTile*> open;
  const auto isOpen = [&open](const HiddenTile* t) { return t == nullptr || open.count(t) > 0; };
  for (bool grew = true; grew;) {
    grew = false;
    for (const HexOpeningCondition* holder : holders) {
      if (!isOpen(holder->GetComponent<HiddenTile>())) continue;
      for (const auto& candidate : holder->tileForOpenings) {
        const HiddenTile* next = candidate->GetTile();
        if (!next || open.count(next)) continue;
        const auto& required = candidate->GetTilesForActivation();
        if (std::all_of(required.begin(), required.end(), [&](const auto& r) { return isOpen(r.Get()); }))
          grew = open.insert(next).second || grew;
      }
    }
  }
  return open;
}

}  // namespace

std::vector<std::string> UnreachablePlacements(LevelContext& context, const LevelNode& root) {
  std::vector<std::string> lines;
  if (!context.planet) return lines;
  const std::set<const HiddenTile*> openable = Openable(*context.planet);
  std::set<const Tile*> named;
  const struct {
    const char* section;
    const char* what;
  } kinds[] = {{"sources", "source"}, {"npcs", "NPC"}, {"enemies", "enemy"}};
  for (const auto& kind : kinds) {
    const auto section = root.Optional(kind.section);
    if (!section) continue;
    for (const LevelNode& entry : section->Items()) {
      const LevelNode index = entry["tile"];
      const Tile& tile = context.TileAt(index);
      const auto* hidden = tile.GetComponent<HiddenTile>();
      if (!hidden || openable.count(hidden) || !named.insert(&tile).second) continue;
      lines.push_back(index.Path() + ": tile " + std::to_string(index.Json().get<int>()) +
                      " is hidden and no holder ever opens it; the " + kind.what + " there is never reached");
    }
  }
  return lines;
}
