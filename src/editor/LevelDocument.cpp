/*
 * Edits a level as one JSON value and keeps its undo history. Each edit copies the current
 * document, changes the copy and hands it to Commit, which drops edits that change nothing,
 * records the old state and raises the version; Undo and Redo swap whole documents between two
 * stacks. Readers such as Height and PathCost look only at the current document and fill in
 * defaults for what the JSON leaves out. CanPlace guards Place, while LocateError and
 * PlanetNeighbours serve the editor around the document: one turns a loader message into a tile,
 * the other gives the adjacency that placing needs.
 */
#include "editor/LevelDocument.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/scene/Scene.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"

namespace editor {
namespace {

using json = nlohmann::json;

// Upper limit on undo steps, which small documents reach; HistoryDepth lowers it for big ones, but
// not below 20.
constexpr std::size_t kHistoryDepth = 500;
// Whole documents are kept: a big planet keeps fewer of them (about 256 MB in all).
constexpr std::size_t kHistoryBytes = 256u << 20;
constexpr std::size_t kBytesPerEntry = 400;  // a tile setting or an entry as nlohmann keeps it

// Estimates a document's size from its tile settings, with 50 entries added for everything else.
// With no tiles, 256 MB / (50 * 400) gives 13421, cut to 500; with all 10242 tiles of detail level
// 5 set, 10292 entries of 400 bytes leave 65 steps.
std::size_t HistoryDepth(const json& doc) {
  std::size_t entries = 50;
  // Each contains check must come before the [] on the same key, since [] on a const json needs
  // the key to exist.
  if (doc.contains("planet") && doc["planet"].is_object() && doc["planet"].contains("tiles"))
    entries += doc["planet"]["tiles"].size();
  return std::clamp<std::size_t>(kHistoryBytes / (entries * kBytesPerEntry), 20, kHistoryDepth);
}

/// Heights are painted in steps; rounding keeps 0.1 + 0.2 from being written as 0.30000000000000004.
double RoundHeight(double h) { return std::round(std::clamp(h, -1.0, 10.0) * 10000.0) / 10000.0; }

// Matches both shapes in which the level names a tile: a bare integer, as in hiddenTiles, or an
// object with an integer "tile". Anything else, a fractional number included, simply does not
// match, so malformed entries are skipped rather than throwing.
bool TileIs(const json& entry, int tile) {
  if (entry.is_number_integer()) return entry.get<int>() == tile;
  if (!entry.is_object()) return false;
  auto it = entry.find("tile");
  return it != entry.end() && it->is_number_integer() && it->get<int>() == tile;
}

/// Parses "planet.tiles[3].height" into members and indices.
std::vector<json> PlaceSteps(const std::string& place) {
  // Strings stand for members and integers for indices, so the example gives "planet", "tiles", 3,
  // "height". Parsing stops at a bracket that is not closed or holds no number, and the steps
  // found up to there are still returned.
  std::vector<json> steps;
  std::string name;
  for (std::size_t i = 0; i < place.size(); ++i) {
    const char c = place[i];
    if (c == '.' || c == '[') {
      if (!name.empty()) steps.emplace_back(name);
      name.clear();
      if (c == '[') {
        const std::size_t close = place.find(']', i);
        if (close == std::string::npos) break;
        try {
          steps.emplace_back(std::stoi(place.substr(i + 1, close - i - 1)));
        } catch (...) {
          break;
        }
        // Jumps to the bracket's end; the loop's own ++i then passes it. A '.' that follows finds
        // the name empty and adds no step.
        i = close;
      }
    } else {
      name += c;
    }
  }
  if (!name.empty()) steps.emplace_back(name);
  return steps;
}

const char* kSections[] = {"sources", "craftMachines", "npcs", "enemies", "water", "holders"};

}  // namespace

// Follows the place at the front of a loader message into the document as far as it exists,
// keeping the last tile met on the way. For "holders[0].candidates[1].nextTile: ..." with holder 0
// on tile 7 and nextTile 12, the walk first notes tile 7 and entry "holders[0]", then changes the
// tile to 12 and keeps the entry. A message without ": " gives an empty place.
ErrorPlace LocateError(const json& doc, const std::string& path, const std::string& message) {
  ErrorPlace place;
  std::string rest = message;
  // rfind from position 0 is a starts-with test; the 2 skips the ": " after the path. It has to go
  // first, or the path's own colon would be taken as the end of the place.
  if (!path.empty() && rest.rfind(path + ": ", 0) == 0) rest = rest.substr(path.size() + 2);
  const std::size_t colon = rest.find(": ");
  if (colon == std::string::npos) return place;
  const std::vector<json> steps = PlaceSteps(rest.substr(0, colon));
  const json* node = &doc;
  std::string walked;
  for (const json& step : steps) {
    if (step.is_string()) {
      // A step the document lacks, such as a missing required member, ends the walk without losing
      // what was found above it.
      if (!node->is_object() || !node->contains(step.get<std::string>())) break;
      node = &(*node)[step.get<std::string>()];
      walked += (walked.empty() ? "" : ".") + step.get<std::string>();
    } else {
      const int i = step.get<int>();
      if (!node->is_array() || i < 0 || i >= static_cast<int>(node->size())) break;
      node = &(*node)[static_cast<std::size_t>(i)];
      walked += "[" + std::to_string(i) + "]";
    }
    // The deepest entry standing on a tile names it; a member that is itself a tile index
    // (nextTile, requiredTiles[k], hiddenTiles[k], firstOpenTile) names that one instead.
    if (node->is_object() && node->contains("tile") && (*node)["tile"].is_number_integer()) {
      place.tile = (*node)["tile"].get<int>();
      place.entry = walked;
    } else if (node->is_number_integer() && walked.find("Tile") != std::string::npos) {
      place.tile = node->get<int>();
      if (place.entry.empty()) place.entry = walked;
    } else if (node->is_number_integer() && walked.rfind("hiddenTiles[", 0) == 0) {
      place.tile = node->get<int>();
      place.entry = walked;
    }
  }
  // Without a tile on the way the first member still names the section: an error at
  // "planet.detailLevel" gives the entry "planet" and no tile.
  if (place.entry.empty() && !steps.empty() && steps[0].is_string()) place.entry = steps[0].get<std::string>();
  return place;
}

// The planet starts with no tile settings, so each tile has group 0, height 0, is walkable and
// costs 1. The fresh document has no undo step behind it.
LevelDocument LevelDocument::NewPlanet(int detailLevel, const std::string& sceneName) {
  json doc = json::object();
  if (!sceneName.empty()) doc["scene"] = sceneName;  // else the file's name gives it
  doc["planet"] = {{"detailLevel", std::clamp(detailLevel, 0, 5)},
                   {"planetScale", 12},
                   {"groupColors", {"#5b9e4c", "#c9b27c", "#7f8a8c", "#3f7fbf"}},
                   {"tiles", json::array()}};
  return LevelDocument(std::move(doc));
}

int LevelDocument::TileCount() const {
  // A missing detail level counts as 0. Each level multiplies the 10 by four, and 2 is added at
  // the end: 12 tiles at level 0, 642 at level 3, 10242 at level 5.
  const int detail = std::clamp(doc_.value("/planet/detailLevel"_json_pointer, 0), 0, 5);
  int count = 10;
  for (int i = 0; i < detail; ++i) count *= 4;
  return count + 2;
}

// All edits end here; Undo and Redo alone change the document by another way. Inside a stroke only
// the first real change stores the old document, so dragging over thirty tiles is undone in one
// step. Outside a stroke each change is its own step.
void LevelDocument::Commit(json next) {
  // An edit with no effect must leave the redo stack and the version alone, or clicking without
  // changing anything would lose redo steps and force a rebuild.
  if (next == doc_) return;
  if (!(stroke_ && strokeChanged_)) {
    undo_.push_back(std::move(doc_));
    // Measured on next because doc_ has just been moved from. The oldest states are dropped first,
    // and one large edit can drop several at once when it lowers the depth.
    const std::size_t depth = HistoryDepth(next);
    if (undo_.size() > depth) undo_.erase(undo_.begin(), undo_.end() - static_cast<std::ptrdiff_t>(depth));
  }
  // From the first change in a stroke on, later ones skip the push above; outside a stroke this
  // stays false.
  strokeChanged_ = stroke_;
  redo_.clear();
  doc_ = std::move(next);
  ++version_;
}

bool LevelDocument::Undo() {
  // The stroke has to end first. Were it left open with a change recorded, the next paint would
  // overwrite the restored document without storing it for undo.
  EndStroke();
  if (undo_.empty()) return false;
  redo_.push_back(std::move(doc_));
  doc_ = std::move(undo_.back());
  undo_.pop_back();
  // The version rises on undo too and never returns to an earlier number, so comparing it with the
  // number of the last build is enough to notice the change.
  ++version_;
  return true;
}

bool LevelDocument::Redo() {
  EndStroke();
  if (redo_.empty()) return false;
  // No trimming is needed: undo and redo only move states between the stacks, so their total does
  // not grow.
  undo_.push_back(std::move(doc_));
  doc_ = std::move(redo_.back());
  redo_.pop_back();
  ++version_;
  return true;
}

// The new document becomes one undoable step, or part of the stroke when one is open.
void LevelDocument::Replace(json doc) { Commit(std::move(doc)); }

// Clearing strokeChanged_ makes the next change store an undo state, even when the stroke before
// was not ended.
void LevelDocument::BeginStroke() {
  stroke_ = true;
  strokeChanged_ = false;
}

void LevelDocument::EndStroke() { stroke_ = strokeChanged_ = false; }

void LevelDocument::SetSceneName(const std::string& name) {
  json next = doc_;
  // An empty name removes the member instead of storing an empty string.
  if (name.empty()) next.erase("scene");
  else next["scene"] = name;
  Commit(std::move(next));
}

// ---- tiles -------------------------------------------------------------------------------------

const json* LevelDocument::TileSetting(int tile) const {
  // Despite its name this points at the planet object; its "tiles" array is checked and searched
  // below. The first matching entry wins, and null means the tile has only defaults. The result
  // points into doc_, so it must not be kept across an edit, undo or redo.
  const json* tiles = doc_.contains("planet") ? &doc_["planet"] : nullptr;
  if (!tiles || !tiles->is_object() || !tiles->contains("tiles") || !(*tiles)["tiles"].is_array()) return nullptr;
  for (const json& entry : (*tiles)["tiles"])
    if (TileIs(entry, tile)) return &entry;
  return nullptr;
}

float LevelDocument::Height(int tile) const {
  const json* s = TileSetting(tile);
  // A missing height, or one that is not a number, reads as 0; the readers below treat wrong types
  // the same way with their own defaults.
  return s && s->contains("height") && (*s)["height"].is_number() ? (*s)["height"].get<float>() : 0.0f;
}

int LevelDocument::Group(int tile) const {
  const json* s = TileSetting(tile);
  return s && s->contains("group") && (*s)["group"].is_number_integer() ? (*s)["group"].get<int>() : 0;
}

bool LevelDocument::Walkable(int tile) const {
  const json* s = TileSetting(tile);
  // Only an explicit boolean false blocks a tile. The right side runs only when the left has
  // proved that the setting exists, so s is not null there.
  return !(s && s->contains("walkable") && (*s)["walkable"].is_boolean()) || (*s)["walkable"].get<bool>();
}

int LevelDocument::PathCost(int tile) const {
  const json* s = TileSetting(tile);
  return s && s->contains("pathCost") && (*s)["pathCost"].is_number_integer() ? (*s)["pathCost"].get<int>() : 1;
}

// Finds or creates the tile's entry in the document passed in, normally a copy still being edited,
// not in doc_. The reference holds only until the array gains or loses an element, so callers
// write their value before calling DropPlainTile.
json& LevelDocument::TileEntry(json& doc, int tile) {
  json& tiles = doc["planet"]["tiles"];
  if (!tiles.is_array()) tiles = json::array();
  for (json& entry : tiles)
    if (TileIs(entry, tile)) return entry;
  // Kept in tile order, so a file diffs well however it was painted.
  auto at = std::find_if(tiles.begin(), tiles.end(), [tile](const json& e) {
    // The first entry with a higher index marks the spot: 5 goes between 2 and 9. With no higher
    // one the new entry goes to the end.
    return e.is_object() && e.contains("tile") && e["tile"].is_number_integer() && e["tile"].get<int>() > tile;
  });
  return *tiles.insert(at, json{{"tile", tile}});
}

// Removes members that equal their defaults, then the entry itself when only "tile" is left.
// Raising a plain tile by 0.5 and lowering it again thus gives back a document without the entry,
// not one with a height of 0.
void LevelDocument::DropPlainTile(json& doc, int tile) {
  json& tiles = doc["planet"]["tiles"];
  for (auto it = tiles.begin(); it != tiles.end(); ++it) {
    if (!TileIs(*it, tile)) continue;
    json& e = *it;
    if (e.contains("group") && e["group"] == 0) e.erase("group");
    if (e.contains("height") && e["height"].is_number() && e["height"].get<double>() == 0.0) e.erase("height");
    if (e.contains("walkable") && e["walkable"] == true) e.erase("walkable");
    if (e.contains("pathCost") && e["pathCost"] == 1) e.erase("pathCost");
    if (e.size() == 1) tiles.erase(it);
    // Must leave here, since the erase has invalidated the iterator.
    return;
  }
}

bool LevelDocument::PaintHeight(const std::vector<int>& tiles, HeightEdit edit, float step) {
  json next = doc_;
  for (int t : tiles) {
    if (t < 0 || t >= TileCount()) continue;
    // Reads the height from doc_, not from next, so a tile listed twice is still raised only once.
    // Raising 0.2 by 0.1 gives about 0.3000000045 from the float values, which RoundHeight stores
    // as 0.3.
    const double now = Height(t);
    // For edits other than Raise and Lower, step is the new height itself.
    const double h = edit == HeightEdit::Raise   ? now + step
                     : edit == HeightEdit::Lower ? now - step
                                                 : static_cast<double>(step);
    TileEntry(next, t)["height"] = RoundHeight(h);
    DropPlainTile(next, t);
  }
  // Compared before Commit, because afterwards next is moved from and doc_ already holds the new
  // state. The other paint methods keep the same order.
  const bool changed = next != doc_;
  Commit(std::move(next));
  return changed;
}

bool LevelDocument::PaintPathCost(const std::vector<int>& tiles, CostEdit edit, int amount) {
  json next = doc_;
  for (int t : tiles) {
    if (t < 0 || t >= TileCount()) continue;
    const long long now = PathCost(t);
    // Worked out in long long so that a large amount cannot overflow before the clamp. Subtracting
    // 5 from a cost of 3 gives -2, clamped to 1, which DropPlainTile then removes as the default.
    const long long c = edit == CostEdit::Add ? now + amount : edit == CostEdit::Subtract ? now - amount : amount;
    TileEntry(next, t)["pathCost"] = static_cast<int>(std::clamp(c, 1LL, 1000000LL));
    DropPlainTile(next, t);
  }
  const bool changed = next != doc_;
  Commit(std::move(next));
  return changed;
}

bool LevelDocument::SetWalkable(const std::vector<int>& tiles, bool walkable) {
  json next = doc_;
  for (int t : tiles) {
    if (t < 0 || t >= TileCount()) continue;
    // True is written as well and removed again by DropPlainTile, which also clears an earlier
    // false.
    TileEntry(next, t)["walkable"] = walkable;
    DropPlainTile(next, t);
  }
  const bool changed = next != doc_;
  Commit(std::move(next));
  return changed;
}

bool LevelDocument::PaintGroup(const std::vector<int>& tiles, int group) {
  // A group without a color is refused before anything changes; SetGroupColor can add the color
  // first.
  if (group < 0 || group >= GroupCount()) return false;
  json next = doc_;
  for (int t : tiles) {
    if (t < 0 || t >= TileCount()) continue;
    TileEntry(next, t)["group"] = group;
    DropPlainTile(next, t);
  }
  const bool changed = next != doc_;
  Commit(std::move(next));
  return changed;
}

// Replaces the settings of the whole planet in one undo step. The array is rebuilt from these
// three lists alone, so earlier path costs are gone afterwards. Tiles beyond the shortest list
// become plain.
bool LevelDocument::SetTiles(const std::vector<int>& groups, const std::vector<float>& heights,
                             const std::vector<bool>& walkable) {
  json next = doc_;
  next["planet"]["tiles"] = json::array();
  const int n = std::min({TileCount(), static_cast<int>(groups.size()), static_cast<int>(heights.size()),
                          static_cast<int>(walkable.size())});
  // Gives every group in use a color. With 4 colors and 5 as the highest group, two are added:
  // extra[4] for group 4 and extra[5] for group 5. Indexing by the current size ties each added
  // color to its group number, repeating after six.
  while (static_cast<int>(next["planet"]["groupColors"].size()) <= *std::max_element(groups.begin(), groups.end())) {
    static const char* extra[] = {"#d9c36a", "#a0622d", "#e8e8e8", "#5a3f7f", "#bf3f3f", "#3fbfa0"};
    next["planet"]["groupColors"].push_back(extra[next["planet"]["groupColors"].size() % 6]);
  }
  for (int t = 0; t < n; ++t) {
    json entry{{"tile", t}};
    if (groups[t] != 0) entry["group"] = groups[t];
    if (heights[t] != 0.0f) entry["height"] = RoundHeight(heights[t]);
    if (!walkable[t]) entry["walkable"] = false;
    // An entry with only "tile" says nothing, so it is left out. Going up through t keeps the tile
    // order that TileEntry relies on for inserting.
    if (entry.size() > 1) next["planet"]["tiles"].push_back(std::move(entry));
  }
  const bool changed = next != doc_;
  Commit(std::move(next));
  return changed;
}

int LevelDocument::GroupCount() const {
  const json* colors = doc_.contains("planet") && doc_["planet"].contains("groupColors")
                           ? &doc_["planet"]["groupColors"]
                           : nullptr;
  // Never below 1: group 0 exists even without a color list, and GroupColor answers for it with
  // its fallback.
  return colors && colors->is_array() && !colors->empty() ? static_cast<int>(colors->size()) : 1;
}

std::string LevelDocument::GroupColor(int group) const {
  const json* colors = doc_.contains("planet") && doc_["planet"].contains("groupColors")
                           ? &doc_["planet"]["groupColors"]
                           : nullptr;
  if (!colors || !colors->is_array() || group < 0 || group >= static_cast<int>(colors->size())) return "#5c9e4d";
  return (*colors)[static_cast<std::size_t>(group)].is_string() ? (*colors)[static_cast<std::size_t>(group)].get<std::string>()
                                                                : "#5c9e4d";
}

bool LevelDocument::SetGroupColor(int group, const std::string& color) {
  // Allows one past the last group, which appends a new color. True means the group was accepted,
  // even when the color was already the same.
  if (group < 0 || group > GroupCount()) return false;
  json next = doc_;
  json& colors = next["planet"]["groupColors"];
  // Without a list, group 0 gets the fallback GroupColor has been reporting, so adding a color for
  // group 1 does not change how group 0 looks.
  if (!colors.is_array()) colors = json::array({"#5c9e4d"});
  if (group == static_cast<int>(colors.size())) colors.push_back(color);
  else colors[static_cast<std::size_t>(group)] = color;
  Commit(std::move(next));
  return true;
}

// ---- objects -----------------------------------------------------------------------------------

bool LevelDocument::IsHidden(int tile) const {
  if (!doc_.contains("hiddenTiles") || !doc_["hiddenTiles"].is_array()) return false;
  for (const json& e : doc_["hiddenTiles"])
    if (TileIs(e, tile)) return true;
  return false;
}

// Gives JSON pointer paths such as "/sources/2" or "/player". The numbers are positions in the
// arrays, so an edit that removes entries can make them point elsewhere.
std::vector<std::string> LevelDocument::EntriesAt(int tile) const {
  std::vector<std::string> found;
  for (const char* section : kSections) {
    if (!doc_.contains(section) || !doc_[section].is_array()) continue;
    const json& list = doc_[section];
    for (std::size_t i = 0; i < list.size(); ++i)
      if (TileIs(list[i], tile)) found.push_back(std::string("/") + section + "/" + std::to_string(i));
  }
  if (doc_.contains("hiddenTiles") && doc_["hiddenTiles"].is_array())
    for (std::size_t i = 0; i < doc_["hiddenTiles"].size(); ++i)
      if (TileIs(doc_["hiddenTiles"][i], tile)) found.push_back("/hiddenTiles/" + std::to_string(i));
  if (doc_.contains("player") && TileIs(doc_["player"], tile)) found.push_back("/player");
  return found;
}

// Tries the base name, then numbers from 2: with "Sawmill" and "Sawmill 3" taken the result is
// "Sawmill 2". Only names in the same section count, and they are read from doc_, so entries added
// to a pending copy are not seen.
std::string LevelDocument::UniqueName(const char* section, const std::string& base) const {
  auto taken = [&](const std::string& name) {
    if (!doc_.contains(section) || !doc_[section].is_array()) return false;
    for (const json& e : doc_[section])
      if (e.is_object() && e.value("name", std::string()) == name) return true;
    return false;
  };
  if (!taken(base)) return base;
  for (int i = 2;; ++i)
    if (!taken(base + " " + std::to_string(i))) return base + " " + std::to_string(i);
}

// Mostly allows one entry per section and tile, so the five source kinds exclude each other while
// an enemy may share a tile with water. Start and source also exclude each other, whichever comes
// first.
bool LevelDocument::CanPlace(ObjectKind kind, int tile, const std::vector<std::vector<int>>& neighbours) const {
  if (tile < 0 || tile >= TileCount()) return false;
  const auto has = [&](const char* section) {
    if (!doc_.contains(section) || !doc_[section].is_array()) return false;
    return std::any_of(doc_[section].begin(), doc_[section].end(), [tile](const json& e) { return TileIs(e, tile); });
  };
  const bool start = doc_.contains("player") && TileIs(doc_["player"], tile);
  switch (kind) {
    case ObjectKind::Tree: case ObjectKind::Rock: case ObjectKind::Gem: case ObjectKind::Cactus:
    case ObjectKind::Iron:
      return !has("sources") && !start;
    case ObjectKind::Machine: return !has("craftMachines");
    case ObjectKind::Trader: case ObjectKind::Scientist: return !has("npcs");
    case ObjectKind::Enemy: return !has("enemies");
    case ObjectKind::Water: return !has("water");
    case ObjectKind::Start: return !IsHidden(tile) && !has("sources");
    case ObjectKind::Hidden: {
      // The size check keeps an empty or shorter neighbour list from being indexed. The start tile
      // cannot be hidden, just as a hidden tile cannot become the start.
      if (IsHidden(tile) || start || tile >= static_cast<int>(neighbours.size())) return false;
      // Some neighbour has to be visible, because Place may need it for a new holder.
      return std::any_of(neighbours[tile].begin(), neighbours[tile].end(), [this](int n) { return !IsHidden(n); });
    }
  }
  return false;
}

// Builds the complete change in one copy, so a hidden tile and the holder offering it are undone
// together. The starting resources, amounts and times are ordinary values in the entry that can be
// edited later.
bool LevelDocument::Place(ObjectKind kind, int tile, const std::vector<std::vector<int>>& neighbours) {
  if (!CanPlace(kind, tile, neighbours)) return false;
  json next = doc_;
  auto push = [&next](const char* section, json entry) {
    if (!next.contains(section) || !next[section].is_array()) next[section] = json::array();
    next[section].push_back(std::move(entry));
  };
  const json wood = json::array({json{{"resource", "Wood"}, {"amount", 5}}});
  switch (kind) {
    case ObjectKind::Tree: push("sources", {{"tile", tile}, {"resource", "Wood"}}); break;
    case ObjectKind::Rock: push("sources", {{"tile", tile}, {"resource", "Stone"}}); break;
    case ObjectKind::Gem: push("sources", {{"tile", tile}, {"resource", "BlueGem"}}); break;
    case ObjectKind::Cactus: push("sources", {{"tile", tile}, {"resource", "Cactus"}}); break;
    case ObjectKind::Iron: push("sources", {{"tile", tile}, {"resource", "Iron"}}); break;
    case ObjectKind::Machine:
      push("craftMachines", {{"name", UniqueName("craftMachines", "Sawmill")},
                             {"kind", "resource"},
                             {"tile", tile},
                             {"time", 2},
                             {"input", json::array({json{{"resource", "Wood"}, {"amount", 2}}})},
                             {"output", json::array({json{{"resource", "Plank"}, {"amount", 1}}})}});
      break;
    case ObjectKind::Trader:
      push("npcs", {{"name", UniqueName("npcs", "Trader")},
                    {"kind", "trader"},
                    {"tile", tile},
                    {"conditions", wood},
                    {"payout", {{"resource", "Stone"}, {"amount", 5}}}});
      break;
    case ObjectKind::Scientist:
      push("npcs", {{"name", UniqueName("npcs", "Scientist")}, {"kind", "scientist"}, {"tile", tile}, {"conditions", wood}});
      break;
    case ObjectKind::Enemy: push("enemies", {{"tile", tile}, {"weaponLevel", 1}}); break;
    case ObjectKind::Water: push("water", {{"tile", tile}}); break;
    // The level has a single player object, so this moves the start if there was one.
    case ObjectKind::Start: next["player"] = {{"tile", tile}}; break;
    case ObjectKind::Hidden: {
      push("hiddenTiles", tile);
      // Offered by a holder next to it: an existing one first, else a new one on a visible neighbour.
      int holderTile = -1;
      // CanPlace has already shown that tile is a valid index here. With neighbours 3 and 7 and a
      // holder on 7, the new candidate goes to 7; with no holder around, a new one is made on 3 if
      // that is visible.
      for (int n : neighbours[tile]) {
        const bool holder = next.contains("holders") &&
                            std::any_of(next["holders"].begin(), next["holders"].end(),
                                        [n](const json& h) { return TileIs(h, n); });
        if (holder) {
          holderTile = n;
          break;
        }
      }
      if (holderTile < 0)
        for (int n : neighbours[tile])
          if (!IsHidden(n)) {
            holderTile = n;
            break;
          }
      const json candidate{{"nextTile", tile}, {"conditions", wood}};
      bool added = false;
      if (next.contains("holders"))
        for (json& h : next["holders"])
          if (TileIs(h, holderTile)) {
            h["candidates"].push_back(candidate);
            added = true;
          }
      if (!added) push("holders", {{"tile", holderTile}, {"candidates", json::array({candidate})}});
      break;
    }
  }
  Commit(std::move(next));
  return true;
}

// Takes every object off the tile but leaves its height, group, walkability and cost. Sections
// left empty are erased, so a level does not collect empty lists.
bool LevelDocument::RemoveAt(int tile) {
  json next = doc_;
  for (const char* section : kSections) {
    if (!next.contains(section) || !next[section].is_array()) continue;
    json& list = next[section];
    list.erase(std::remove_if(list.begin(), list.end(), [tile](const json& e) { return TileIs(e, tile); }), list.end());
    if (list.empty()) next.erase(section);
  }
  if (next.contains("player") && TileIs(next["player"], tile)) next.erase("player");
  // Asks doc_, which still has the tile as hidden; the references to it are cleaned only in that
  // case.
  if (IsHidden(tile)) {
    json& hidden = next["hiddenTiles"];
    hidden.erase(std::remove_if(hidden.begin(), hidden.end(), [tile](const json& e) { return TileIs(e, tile); }),
                 hidden.end());
    if (hidden.empty()) next.erase("hiddenTiles");
    // What offered or required the tile goes with it; a holder left without candidates too.
    if (next.contains("holders")) {
      json& holders = next["holders"];
      for (json& h : holders) {
        if (!h.contains("candidates") || !h["candidates"].is_array()) continue;
        json& cands = h["candidates"];
        // The default of -1 matches no tile, so a candidate without nextTile stays.
        cands.erase(std::remove_if(cands.begin(), cands.end(),
                                   [tile](const json& c) { return c.value("nextTile", -1) == tile; }),
                    cands.end());
        for (json& c : cands)
          if (c.contains("requiredTiles") && c["requiredTiles"].is_array()) {
            json& req = c["requiredTiles"];
            req.erase(std::remove(req.begin(), req.end(), json(tile)), req.end());
            if (req.empty()) c.erase("requiredTiles");
          }
      }
      // Runs after the candidates are filtered, since only then is it known which holders have
      // nothing left to offer.
      holders.erase(std::remove_if(holders.begin(), holders.end(),
                                   [](const json& h) { return !h.contains("candidates") || h["candidates"].empty(); }),
                    holders.end());
      if (holders.empty()) next.erase("holders");
    }
    if (next.contains("analytics") && next["analytics"].is_object()) {
      json& a = next["analytics"];
      if (a.contains("progress") && a["progress"].is_array()) {
        json& p = a["progress"];
        p.erase(std::remove(p.begin(), p.end(), json(tile)), p.end());
      }
      // The tutorial goes as a whole when either of its tiles is the removed one, while progress
      // above loses just the one number.
      if (a.contains("tutorial") && a["tutorial"].is_object() &&
          (a["tutorial"].value("firstOpenTile", -1) == tile || a["tutorial"].value("climberTile", -1) == tile))
        a.erase("tutorial");
    }
  }
  const bool changed = next != doc_;
  Commit(std::move(next));
  return changed;
}

// Builds a planet in a temporary scene and reads the adjacency from its tiles, returning plain
// indices that outlive the scene. Entry i lists the neighbours of tile i in the planet's own
// order, which decides the neighbour Place tries first.
std::vector<std::vector<int>> PlanetNeighbours(int detailLevel) {
  engine::Scene scene("editor neighbours");
  std::vector<std::vector<int>> result;
  scene.Build([&] {
    auto* planet = scene.CreateObject("Planet")->AddComponent<Hexsphere>();
    planet->detailLevel = std::clamp(detailLevel, 0, 5);
    planet->BuildPlanet();
    // Tiles know their neighbours as objects, so this map turns them back into positions in
    // planet->tiles.
    std::map<const Tile*, int> index;
    for (std::size_t i = 0; i < planet->tiles.size(); ++i) index[planet->tiles[i].Get()] = static_cast<int>(i);
    for (const auto& tile : planet->tiles) {
      std::vector<int> around;
      if (tile)
        for (const auto& n : tile->neighborTiles)
          if (auto it = index.find(n.Get()); it != index.end()) around.push_back(it->second);
      // Pushed even for an empty tile reference, so that positions in the result keep matching
      // tile indices.
      result.push_back(std::move(around));
    }
  });
  return result;
}

}  // namespace editor
