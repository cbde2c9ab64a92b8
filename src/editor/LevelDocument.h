// The level being edited: the JSON document the loader reads, the edits the editor's tools make on
// it, and the undo history over whole documents (levels are small; a copy per edit is cheap and
// can never disagree with what the loader sees).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace editor {

/// What the object tool places.
enum class ObjectKind { Tree, Rock, Gem, Cactus, Iron, Machine, Trader, Scientist, Enemy, Water, Hidden, Start };
inline constexpr const char* kObjectKindNames[] = {"Tree",   "Rock",      "Gem",   "Cactus", "Iron",        "Craft machine",
                                                   "Trader", "Scientist", "Enemy", "Water",  "Hidden tile", "Character start"};
inline constexpr int kObjectKindCount = 12;

enum class HeightEdit { Raise, Lower, Flatten };
enum class CostEdit { Add, Subtract, Set };

/// The loader's resource names, in its order.
inline constexpr const char* kResourceNames[] = {"Wood",  "Stone",    "BlueGem", "RedGem",  "Plank",
                                                 "Iron",  "WhiteEgg", "Cactus",  "GreenGem"};
inline constexpr int kResourceCount = 9;

/// Where a loader error points: the tile it names (when it names one) and the JSON place.
struct ErrorPlace {
  std::optional<int> tile;
  /// The section entry, e.g. "sources[2]" (empty when the error is about the top level).
  std::string entry;
};

/// Reads the place out of a loader message "<path>: <place>: <what>" about `doc`.
ErrorPlace LocateError(const nlohmann::json& doc, const std::string& path, const std::string& message);

class LevelDocument {
 public:
  explicit LevelDocument(nlohmann::json doc) : doc_(std::move(doc)) {}
  /// A new planet: every tile plain, four ground colours, no objects; an empty scene name leaves
  /// the scene to be named after the file.
  static LevelDocument NewPlanet(int detailLevel, const std::string& sceneName);

  const nlohmann::json& Json() const { return doc_; }
  /// Bumped with every change (edit, undo, redo): the scene is rebuilt when it moves.
  std::size_t Version() const { return version_; }
  int TileCount() const;

  // ---- history ----
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  bool Undo();
  bool Redo();
  /// Replaces the whole document as one edit (the panel's field edits go through here).
  void Replace(nlohmann::json doc);
  /// Between these, every change is part of one edit (a drag of a painting tool): one undo.
  void BeginStroke();
  void EndStroke();

  // ---- tiles ----
  /// The tile's setting (height, group, walkable, pathCost) or null when it has none.
  const nlohmann::json* TileSetting(int tile) const;
  float Height(int tile) const;
  int Group(int tile) const;
  bool Walkable(int tile) const;
  int PathCost(int tile) const;
  /// Raise and lower by `step` planet units; flatten sets every tile to `step`. Within -1..10.
  bool PaintHeight(const std::vector<int>& tiles, HeightEdit edit, float step);
  bool PaintPathCost(const std::vector<int>& tiles, CostEdit edit, int amount);
  bool SetWalkable(const std::vector<int>& tiles, bool walkable);
  bool PaintGroup(const std::vector<int>& tiles, int group);
  /// Takes groups, heights and walkability for every tile at once (random regions).
  bool SetTiles(const std::vector<int>& groups, const std::vector<float>& heights, const std::vector<bool>& walkable);
  int GroupCount() const;
  std::string GroupColor(int group) const;
  /// Sets (or, at GroupCount(), adds) the colour of a group, "#rrggbb".
  bool SetGroupColor(int group, const std::string& color);

  // ---- objects ----
  /// True when `kind` may go on `tile` now (a free tile for the kind; the start not on a hidden
  /// tile or a source; a hidden tile next to a visible one and not under the start).
  bool CanPlace(ObjectKind kind, int tile, const std::vector<std::vector<int>>& neighbours) const;
  /// Places `kind` on `tile` with the loader's defaults. A hidden tile also gets a candidate (one
  /// Wood condition) on a holder next to it, so it can be opened. False when it may not go there.
  bool Place(ObjectKind kind, int tile, const std::vector<std::vector<int>>& neighbours);
  /// Removes everything standing on `tile` (and a hidden tile with what refers to it).
  bool RemoveAt(int tile);
  /// The JSON pointers of the entries standing on `tile` ("/sources/0", "/player", ...).
  std::vector<std::string> EntriesAt(int tile) const;

  /// The scene's name (the key of the player's save); empty drops it, so the file's name gives it.
  void SetSceneName(const std::string& name);

 private:
  void Commit(nlohmann::json next);
  static nlohmann::json& TileEntry(nlohmann::json& doc, int tile);
  static void DropPlainTile(nlohmann::json& doc, int tile);
  bool IsHidden(int tile) const;
  std::string UniqueName(const char* section, const std::string& base) const;

  nlohmann::json doc_;
  std::vector<nlohmann::json> undo_, redo_;
  std::size_t version_ = 0;
  bool stroke_ = false, strokeChanged_ = false;
};

/// Neighbour lists of every tile of a planet of `detailLevel` (what the loader builds).
std::vector<std::vector<int>> PlanetNeighbours(int detailLevel);

}  // namespace editor
