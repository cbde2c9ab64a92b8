// The editor without its window: the document, the scene the loader builds from it (rebuilt after
// every change, so what is seen is what plays), the tools, the selection, the pointer over tiles
// and the orbiting view. The window feeds it pointer rays and commands; tests drive it directly.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "editor/LevelDocument.h"
#include "engine/scene/Tracked.h"
#include "planet/PointerStatus.h"

namespace engine {
class Scene;
class SceneObject;
class SettingsStore;
}  // namespace engine
class Hexsphere;
class PlanetTools;
class Pointer;

namespace editor {

/// The level's canonical text: what the editor saves and --resave writes.
std::string LevelText(const nlohmann::json& doc);
/// Writes `text` to `path` whole or not at all (a temporary file beside it, then renamed over
/// it); false with one line of reason.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error);

struct TileGeometry {
  glm::vec3 top{0.0f};     // middle of the top face
  glm::vec3 normal{0.0f};  // away from the planet
  float radius = 0.0f;     // about half the distance to the nearest neighbour
};

class EditorSession {
 public:
  /// `path` is where Save writes (may be empty for a new planet not yet named).
  EditorSession(LevelDocument doc, std::string path);
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  LevelDocument& Document() { return doc_; }
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  engine::Scene& Scene() { return *scene_; }
  PlanetTools& Tools() { return *tools_; }
  Pointer* GetPointer() const;

  /// Rebuilds the scene when the document changed since the last build; call once a frame.
  void Refresh();
  /// The loader's refusal of the current document ("" when it builds), and where it points.
  const std::string& BuildError() const { return buildError_; }
  const ErrorPlace& BuildErrorPlace() const { return errorPlace_; }
  /// Warnings the loader logged for the current document (unreached corners).
  const std::vector<std::string>& BuildWarnings() const { return warnings_; }

  // ---- view ----
  float yaw = 30.0f, pitch = 20.0f;  // degrees around the planet
  float distance = 0.0f;             // 0: picked from the planet's size at the first build
  /// Where the planet's middle shows, as a share of the half width right of the window's middle
  /// (the view moves right so the planet shows left of a side panel).
  float viewShift = 0.0f;
  void Orbit(float yawDegrees, float pitchDegrees);
  void Zoom(float factor);
  /// Places the camera; called before every draw.
  void ApplyView(float aspect);
  /// The tile a world ray hits first, if any.
  std::optional<int> Pick(const glm::vec3& origin, const glm::vec3& direction) const;
  /// The ray through a window point (pixels from the top left) of a window of `size`.
  void RayAt(const glm::vec2& point, const glm::vec2& size, glm::vec3& origin, glm::vec3& direction) const;
  /// Where a tile's top shows in a window of `size` (pixels from the top left).
  glm::vec2 ScreenPointOf(int tile, const glm::vec2& size) const;
  const std::vector<TileGeometry>& Geometry() const { return geometry_; }
  const std::vector<std::vector<int>>& Neighbours() const { return neighbours_; }

  // ---- pointer and selection ----
  /// Hovering `tile` (or nothing): the pointer shows there with the status the tool gives it.
  void Hover(std::optional<int> tile);
  std::optional<int> Hovered() const { return hovered_; }
  /// What the pointer shows over `tile` with the current tool.
  PointerStatus StatusOver(int tile) const;
  void Select(int tile, bool add);
  void ClearSelection();
  const std::vector<int>& Selection() const { return selection_; }
  std::optional<int> Primary() const { return selection_.empty() ? std::nullopt : std::optional(selection_.back()); }
  /// Busy: the pointer shows so over every tile (a check runs).
  void SetBusy(bool busy);
  /// Labels the tiles with what the current tool paints when it does not show by itself (walking
  /// costs and walkability); cheap when nothing changed. Call once a frame.
  void ShowTileInfo();

  // ---- tools ----
  HeightEdit heightEdit = HeightEdit::Raise;
  bool paintWalkable = true;  // the cost tool's walkability when `paintWalkability` is on
  bool paintWalkability = false;
  /// Applies the current tool to `tile` (or the whole selection when the tile is in it).
  bool Apply(int tile);
  /// Random regions over the whole planet (detail levels 3 to 5 paint; others only clear).
  bool RandomRegions(unsigned seed);

  // ---- file ----
  /// Writes the canonical text to Path(); false with a message.
  bool Save(std::string& error);

 private:
  void Rebuild();
  void AddEditorObjects();
  void ShowMarks();
  std::vector<int> Targets(int tile) const;

  LevelDocument doc_;
  std::string path_;
  std::unique_ptr<engine::SettingsStore> store_;
  std::unique_ptr<engine::Scene> scene_;
  PlanetTools* tools_ = nullptr;
  std::size_t builtVersion_ = static_cast<std::size_t>(-1);
  std::string buildError_;
  ErrorPlace errorPlace_;
  std::vector<std::string> warnings_;
  std::vector<std::vector<int>> neighbours_;
  int neighboursDetail_ = -1;
  std::vector<TileGeometry> geometry_;
  float planetRadius_ = 1.0f;
  std::optional<int> hovered_;
  std::vector<int> selection_;
  bool busy_ = false;
  int infoShown_ = -1;  // the TileDisplayOptions the labels show, -1 after a rebuild
  // What the view needs every frame, found once per build (searching the scene costs a pass over it).
  engine::Ref<Hexsphere> planet_;
  engine::Ref<Pointer> pointer_;
  engine::Ref<engine::SceneObject> errorMarker_;
  engine::Ref<engine::SceneObject> tileInfo_;
};

}  // namespace editor
