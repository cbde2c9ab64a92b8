// The opening map of a level: which tiles start hidden, and the holders that offer them for
// opening with their candidates and resource conditions.
#include "app/LevelOpening.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/LevelPieces.h"
#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "opening/TileForOpening.h"
#include "planet/Tile.h"

namespace {

// Turns the "hiddenTiles" and "holders" arrays into components on the planet's tiles. Hidden tiles
// have to be built first, because holders find their candidates and required tiles by the
// HiddenTile component already sitting on them. ReadCandidate checks one candidate against the
// holder's tile and its earlier candidates before adding it. OpenedTileCount later reads the same
// components to report progress.
std::string TileName(const LevelNode& index) { return "tile " + std::to_string(index.Json().get<int>()); }

// Searches only the neighbour list of `a` and compares addresses, so both arguments must be the
// planet's own tiles and not copies.
bool Adjacent(const Tile& a, const Tile& b) {
  return std::any_of(a.neighborTiles.begin(), a.neighborTiles.end(),
                     [&b](const engine::Ref<Tile>& n) { return n.Get() == &b; });
}

/// The hidden tile on the planet tile `index` names.
HiddenTile& HiddenAt(LevelContext& context, const LevelNode& index) {
  Tile& tile = context.TileAt(index);
  auto* hidden = tile.GetComponent<HiddenTile>();
  if (!hidden) index.Fail(TileName(index) + " is not a hidden tile");
  return *hidden;
}

// Fills one candidate of `holder`. With the holder on tile 4, a "nextTile" of 9 that is not in
// tile 4's neighbour list fails with "tile 9 is not next to the holder's tile 4".
void ReadCandidate(LevelContext& context, HexOpeningCondition& holder, const Tile& home, const LevelNode& homeIndex,
                   const LevelNode& entry) {
  entry.Expect({"nextTile", "requiredTiles", "conditions"});
  const LevelNode nextNode = entry["nextTile"];
  HiddenTile& next = HiddenAt(context, nextNode);
  const Tile& nextTile = *next.GetComponent<Tile>();
  if (&nextTile == &home) nextNode.Fail("a holder cannot open its own tile");
  if (!Adjacent(home, nextTile))
    nextNode.Fail(TileName(nextNode) + " is not next to the holder's " + TileName(homeIndex));
  // Has to run before AddTileForOpening, or the new candidate would be among those it is compared
  // with.
  for (const auto& other : holder.tileForOpenings)
    if (other->GetTile() == &next) nextNode.Fail(TileName(nextNode) + " is already a candidate of this holder");

  TileForOpening& candidate = holder.AddTileForOpening();
  candidate.nextTile = &next;
  // "requiredTiles" may be left out, which leaves the candidate without required tiles. Those
  // listed must be hidden tiles too, but need not be next to the holder.
  for (const LevelNode& required : entry.Items("requiredTiles")) {
    HiddenTile& tile = HiddenAt(context, required);
    if (&tile == &next) required.Fail("a candidate cannot require its own tile");
    candidate.tilesForActivation.emplace_back(&tile);
  }
  for (const auto& demand : levelpieces::ResourceAmounts(entry["conditions"], "condition"))
    candidate.AddCondition(demand.key, demand.value);
}

}  // namespace

void BuildLevelHiddenTiles(LevelContext& context, const LevelNode& hiddenTiles) {
  std::map<const Tile*, std::string> listed;
  for (const LevelNode& entry : hiddenTiles.Items()) {
    // An entry is either a plain index such as 7 or an object such as {"tile": 7, "freq": 0.5}.
    const bool bare = entry.Json().is_number();
    if (!bare) entry.Expect({"tile", "freq"});
    const LevelNode index = bare ? entry : entry["tile"];
    Tile& tile = context.TileAt(index);
    // emplace leaves the first entry in place when the tile is already known, so `at` gives the
    // path of the earlier entry for the message.
    if (auto [at, added] = listed.emplace(&tile, entry.Path()); !added)
      index.Fail(TileName(index) + " is already hidden by " + at->second);
    auto* hidden = tile.Object().AddComponent<HiddenTile>();
    // The component's own initial value serves as the default, so an object without "freq" behaves
    // like a plain index.
    if (!bare) hidden->freq = entry.Number("freq", hidden->freq, 0.0f, 1.0f);
  }
}

void BuildLevelHolders(LevelContext& context, const LevelNode& holders) {
  std::map<const Tile*, std::string> placed;
  for (const LevelNode& entry : holders.Items()) {
    entry.Expect({"tile", "candidates"});
    const LevelNode index = entry["tile"];
    Tile& home = context.TileAt(index);
    // A tile takes one holder; all its candidates belong in that holder's list.
    if (auto [at, added] = placed.emplace(&home, entry.Path()); !added)
      index.Fail(TileName(index) + " already holds the holder " + at->second);
    // Added before the candidates are read, since ReadCandidate both adds to it and looks through
    // what it already has.
    auto* holder = home.Object().AddComponent<HexOpeningCondition>();
    const LevelNode list = entry["candidates"];
    for (const LevelNode& candidate : list.Items()) ReadCandidate(context, *holder, home, index, candidate);
    if (holder->tileForOpenings.empty()) list.Fail("expected at least one candidate");
  }
}

// Counts only tiles with a HiddenTile component; tiles that were visible from the start are not
// included.
int OpenedTileCount(const engine::Scene& scene) {
  const std::vector<HiddenTile*> tiles = scene.FindAll<HiddenTile>();
  return static_cast<int>(std::count_if(tiles.begin(), tiles.end(), [](const HiddenTile* t) { return t->Visibility(); }));
}
