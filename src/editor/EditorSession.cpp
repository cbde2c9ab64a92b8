/*
 * Keeps an editable level document and a live scene built from it, and turns view rays and tool
 * settings into edits of the document. Edits go to the document alone; Refresh notices the changed
 * version and Rebuild replaces the whole scene, so pointers into the old scene must not outlive
 * it. Rebuild also caches a flat disc for each tile, and picking, marks, brush and labels all work
 * on those discs by tile index. Tool settings, selection and view are carried across rebuilds.
 * Saving writes the document, not the scene.
 */
#include "editor/EditorSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "app/LevelLoader.h"
#include "app/LevelWriter.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "engine/visual/Camera.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "planet/Hexsphere.h"
#include "planet/PlanetTools.h"
#include "planet/Pointer.h"
#include "planet/Tile.h"
#include "player/OccluderFader.h"

namespace editor {
namespace {

using json = nlohmann::json;

// At 1/60 second a frame this is 1.5 seconds of play after a rebuild.
constexpr int kSettleFrames = 90;

/// Collects the warnings a build logs.
class WarningSink : public engine::LogSink {
 public:
  // Keeps warnings alone; more severe lines pass by, since refusals reach the session as
  // exceptions.
  void Write(engine::LogLevel level, const std::string& line) override {
    if (level == engine::LogLevel::Warning) lines.push_back(line);
  }
  std::vector<std::string> lines;
};

/// A ring picture for one pointer status: its colour and a mark inside.
std::shared_ptr<const engine::Sprite> StatusPicture(PointerStatus s) {
  constexpr int n = 64;
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->name = "editor pointer " + std::to_string(static_cast<int>(s));
  sprite->size = {n, n};
  // Starts fully transparent; pixels outside the ring and its mark are skipped below and stay so.
  sprite->pixels.assign(n * n * 4, 0);
  struct Look {
    std::uint8_t r, g, b;
    float inner;  // ring from inner to outer radius (of 1)
    int mark;     // 0 none, 1 plus, 2 cross, 3 dot, 4 dashes
  };
  static const Look looks[] = {
      {255, 255, 255, 0.78f, 0},  // TILE
      {255, 214, 40, 0.62f, 3},   // SELECTED
      {150, 150, 150, 0.70f, 4},  // BUSY
      {60, 220, 90, 0.72f, 1},    // BUILD_OK
      {235, 50, 40, 0.72f, 2},    // BUILD_INVALID
      {255, 140, 20, 0.66f, 3},   // TARGETED
  };
  // The status value is the index, so the table rows must keep the order of PointerStatus, and a
  // new status needs a row here.
  const Look& look = looks[static_cast<int>(s)];
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres mapped to -1..1: for n = 64, x = 0 gives -0.984 and x = 63 gives 0.984, so
      // the picture is symmetric.
      const float u = (x + 0.5f) / n * 2.0f - 1.0f, v = (y + 0.5f) / n * 2.0f - 1.0f;
      const float r = std::sqrt(u * u + v * v);
      bool on = r <= 0.97f && r >= look.inner;
      // 0.5236 is 30 degrees, which splits the circle into twelve sectors; keeping the even ones
      // turns the ring into six dashes.
      if (look.mark == 4 && on) on = static_cast<int>((std::atan2(v, u) + 3.1416f) / 0.5236f) % 2 == 0;
      if (look.mark == 1) on = on || ((std::fabs(u) < 0.09f || std::fabs(v) < 0.09f) && r < 0.5f);
      if (look.mark == 2) on = on || ((std::fabs(u - v) < 0.13f || std::fabs(u + v) < 0.13f) && r < 0.55f);
      if (look.mark == 3) on = on || r < 0.22f;
      if (!on) continue;
      std::uint8_t* p = &sprite->pixels[(y * n + x) * 4];
      p[0] = look.r, p[1] = look.g, p[2] = look.b, p[3] = 235;
    }
  return sprite;
}

// Carries the user's tool settings over a rebuild, because the component holding them dies with
// its scene. A setting added to PlanetTools is reset by each rebuild unless it is copied here too.
void CopyTools(const PlanetTools& from, PlanetTools& to) {
  to.Mode = from.Mode;
  to.SelectRadius = from.SelectRadius;
  to.ExtrudeHeight = from.ExtrudeHeight;
  to.SelectedGroup = from.SelectedGroup;
  to.ObjectMode = from.ObjectMode;
  to.SelectedObjectIndex = from.SelectedObjectIndex;
  to.ObjectScale = from.ObjectScale;
  to.SelectedPathCost = from.SelectedPathCost;
  to.NavCostMode = from.NavCostMode;
}

}  // namespace

std::string LevelText(const json& doc) { return WriteLevelText(doc); }

// Writes to a temporary file beside the target and renames it over the target once everything is
// on disk. A failure on the way leaves the old file as it was, and the temporary one is removed.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    error = path + ": is a folder, not a file name";
    return false;
  }
  // The temporary file must lie in the target's own folder, since rename cannot cross file
  // systems. A bare file name has an empty parent path, which becomes ".".
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the six X characters in place, so temp holds the real name afterwards. It
  // creates the file readable by its owner alone, hence the change of mode that follows.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = path + ": cannot write the file: " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0644);
  std::size_t done = 0;
  // write may accept only part of the text, so the loop continues from what is done; an
  // interrupted call is repeated.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const int writeErrno = errno;
  // fsync comes before the rename so that the new name does not point at data that has not reached
  // the disk.
  const bool written = done == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": cannot write the file: " + std::strerror(written ? errno : writeErrno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

EditorSession::EditorSession(LevelDocument doc, std::string path)
    : doc_(std::move(doc)), path_(std::move(path)), store_(engine::SqliteSettingsStore::OpenMemory()) {
  // A save restored into the editor's scene would move things; it gets an empty store of its own.
  engine::SetPrefs(store_.get());
  Rebuild();
  // Has to follow Rebuild, which creates tools_; later rebuilds carry the value along.
  tools_->ExtrudeHeight = 0.01f;  // one step a click; at planet scale 12 still a climbable rise
  // The first view looks at what the loader refuses, else at the character's start, else at tile 0.
  int look = 0;
  if (doc_.Json().contains("player") && doc_.Json()["player"].is_object() && doc_.Json()["player"].value("tile", 0) >= 0)
    look = doc_.Json()["player"].value("tile", 0);
  // A refused tile takes priority over the character's start.
  if (errorPlace_.tile) look = *errorPlace_.tile;
  if (look >= 0 && look < static_cast<int>(geometry_.size())) {
    const glm::vec3 n = geometry_[look].normal;
    // The inverse of the eye formula in ApplyView: a normal along +z gives yaw 0, one along +x
    // gives yaw 90. The clamp below keeps rounding slightly past 1 from turning asin into NaN.
    yaw = glm::degrees(std::atan2(n.x, n.z));
    pitch = glm::degrees(std::asin(std::clamp(n.y, -1.0f, 1.0f)));
  }
}

EditorSession::~EditorSession() {
  // The scene goes first, while the settings store is still installed; the store itself is a
  // member and outlives this body.
  scene_.reset();
  Hexsphere::planetInstances.clear();
  engine::SetPrefs(nullptr);
}

Pointer* EditorSession::GetPointer() const { return scene_ ? pointer_.Get() : nullptr; }

void EditorSession::Refresh() {
  // Costs one comparison while the document is unchanged, so it can be called freely; after an
  // edit it replaces the scene.
  if (builtVersion_ != doc_.Version()) Rebuild();
}

// Replaces the scene with one built from the current document, falling back step by step until
// something can be shown. Afterwards the tile discs, editor objects, tool settings and marks are
// set up anew, in that order, as each relies on the one before.
void EditorSession::Rebuild() {
  PlanetTools kept;
  if (tools_) CopyTools(*tools_, kept);
  // tools_ points into the scene that is about to be destroyed, so its settings were copied out
  // first.
  tools_ = nullptr;
  scene_.reset();
  Hexsphere::planetInstances.clear();
  // Recorded before building, so a document that is refused is not rebuilt on each Refresh, only
  // after its next change.
  builtVersion_ = doc_.Version();
  buildError_.clear();
  errorPlace_ = {};
  warnings_.clear();
  const std::string name = path_.empty() ? "untitled.json" : path_;
  auto sink = std::make_shared<WarningSink>();
  engine::Log::AddSink(sink);
  std::string lastRefusal;
  auto build = [&](const json& doc) -> bool {
    scene_ = std::make_unique<engine::Scene>("editor");
    try {
      BuildLevel(*scene_, ParseLevelFile(name, doc.dump()));
      return true;
    } catch (const LevelError& e) {
      lastRefusal = e.what();
      // Only the first refusal is shown to the user, located in the full document. Later ones
      // arise from reduced copies and serve the retry loop through lastRefusal.
      if (buildError_.empty()) {
        buildError_ = e.what();
        errorPlace_ = LocateError(doc_.Json(), name, buildError_);
      }
      scene_.reset();
      Hexsphere::planetInstances.clear();
      return false;
    }
  };
  // A document the loader refuses still shows its planet, with the refusal on the tile it names.
  // Without the refused entry (and any more the loader then names), the rest still shows.
  json shown = doc_.Json();
  bool built = build(shown);
  // Each round removes the one entry the loader named from the copy and builds again; the document
  // itself stays untouched. Sixteen rounds bound the time spent on a badly broken level.
  for (int tries = 0; !built && tries < 16; ++tries) {
    // Located in shown, not in the document: after entry 2 is erased, the old entry 3 is number 2
    // in the copy.
    const ErrorPlace place = LocateError(shown, name, lastRefusal);
    const std::size_t bracket = place.entry.find('[');
    // Without a named entry there is nothing to remove, and a fault in the planet cannot be cut
    // out, so both go to the fallback below.
    if (place.entry.empty() || place.entry.rfind("planet", 0) == 0) break;
    if (bracket == std::string::npos) {  // a member of the top level (the start, analytics)
      const std::string member = place.entry.substr(0, place.entry.find('.'));
      if (!shown.contains(member)) break;
      shown.erase(member);
      built = build(shown);
      continue;
    }
    const std::string section = place.entry.substr(0, bracket);
    // For a place such as "things[2].tile" the section is "things" and atoi stops at the bracket,
    // giving 2.
    const int index = std::atoi(place.entry.c_str() + bracket + 1);
    if (!shown.contains(section) || !shown[section].is_array() || index >= static_cast<int>(shown[section].size())) break;
    shown[section].erase(static_cast<std::size_t>(index));
    built = build(shown);
  }
  if (!built) {
    json planetOnly = json::object();
    if (doc_.Json().is_object() && doc_.Json().contains("planet")) planetOnly["planet"] = doc_.Json()["planet"];
    // When even the document's own planet is refused, a fresh one of the same detail level stands
    // in, or of level 2 if none is stored. The code below relies on scene_ being set.
    if (!build(planetOnly)) build(LevelDocument::NewPlanet(doc_.Json().value("/planet/detailLevel"_json_pointer, 2), "x").Json());
  }
  engine::Log::RemoveSink(sink);
  // The sink listened through all attempts, so a warning can appear more than once.
  warnings_ = sink->lines;

  // Looked up once a build: the view asks for them every frame.
  planet_ = scene_->FindFirst<Hexsphere>();
  Hexsphere* planet = planet_.Get();
  geometry_.clear();
  if (planet) {
    planetRadius_ = planet->planetScale;
    // The neighbour lists depend on the detail level alone, so ordinary edits reuse them.
    if (neighboursDetail_ != planet->detailLevel) {
      neighbours_ = PlanetNeighbours(planet->detailLevel);
      neighboursDetail_ = planet->detailLevel;
    }
    const glm::vec3 middle = planet->GetTransform().Position();
    for (const auto& tile : planet->tiles) {
      // A missing tile still adds an entry with default values, because the position in geometry_
      // is the tile number everywhere else.
      TileGeometry g;
      if (tile) {
        g.top = tile->FaceCenter();
        g.normal = glm::normalize(g.top - middle);
        float nearest = 1e30f;
        for (const auto& n : tile->neighborTiles)
          if (n) nearest = std::min(nearest, glm::length(n->GetTransform().Position() - tile->GetTransform().Position()));
        // Slightly more than half the distance to the nearest neighbour: tiles 1.0 apart get a
        // radius of 0.55, so their discs overlap a little instead of leaving gaps for Pick. A tile
        // without neighbours takes a tenth of the planet's radius.
        g.radius = nearest < 1e29f ? nearest * 0.55f : planetRadius_ * 0.1f;
      }
      geometry_.push_back(g);
    }
  }
  // Only while no distance is set; later rebuilds keep the user's zoom.
  if (distance <= 0.0f) distance = planetRadius_ * 3.2f;
  AddEditorObjects();
  // AddEditorObjects has just made a new PlanetTools with default values, so the kept settings go
  // in after it.
  CopyTools(kept, *tools_);
  // A change to a coarser planet leaves fewer tiles, and selected numbers beyond them would index
  // past geometry_.
  selection_.erase(std::remove_if(selection_.begin(), selection_.end(),
                                  [this](int t) { return t < 0 || t >= static_cast<int>(geometry_.size()); }),
                   selection_.end());
  // The labels died with the old scene; -1 makes the next ShowTileInfo create them again.
  infoShown_ = -1;
  // A moment of play lets what grows in at the start (sources, covers, signs) finish and the
  // character settle on its feet; then time stands still while the level is edited.
  // A bare planet has nothing that grows in: one frame starts it.
  bool bare = true;
  for (const auto& [key, value] : shown.items()) bare = bare && (key == "scene" || key == "planet");
  for (int i = 0; i < (bare ? 1 : kSettleFrames); ++i) scene_->Frame(1.0f / 60.0f);
  ShowMarks();
}

// Adds what the editor needs on top of a built level: a free camera, the tools, the pointer with
// its markers, and the error marker. Runs after the geometry is cached, as marker sizes come from
// tile 0.
void EditorSession::AddEditorObjects() {
  scene_->Build([&] {
    // The view is the editor's: the character's camera rig no longer places or fades anything.
    engine::Camera* camera = scene_->FindFirst<engine::Camera>();
    if (!camera) camera = scene_->CreateObject("Editor Camera")->AddComponent<engine::Camera>();
    if (auto* brain = camera->GetComponent<engine::CameraBrain>()) scene_->DestroyImmediate(brain);
    if (auto* fader = camera->GetComponent<OccluderFader>()) scene_->DestroyImmediate(fader);
    // Raised, never lowered: Zoom allows twelve planet radii, so the far side of the planet stays
    // inside the clip range.
    camera->farClip = std::max(camera->farClip, planetRadius_ * 40.0f);

    engine::SceneObject* root = scene_->CreateObject("Editor");
    tools_ = root->AddComponent<PlanetTools>();
    auto* pointer = root->AddComponent<Pointer>();
    const float size = geometry_.empty() ? 1.0f : geometry_[0].radius * 2.2f;
    auto marker = [&](const char* name) {
      engine::SceneObject* o = scene_->CreateObject(name, &root->GetTransform());
      o->GetTransform().SetLocalScale(glm::vec3(size));
      auto* r = o->AddComponent<engine::SpriteRenderer>();
      // Markers start disabled so that nothing is drawn at the origin before a tile is pointed at
      // or selected.
      r->SetEnabled(false);
      return r;
    };
    pointer->ptrRenderer = marker("Pointer Marker");
    pointer->ptr = &pointer->ptrRenderer->Object();
    pointer->selectorRenderer = marker("Selection Marker");
    pointer->selector = &pointer->selectorRenderer->Object();
    pointer_ = pointer;
    if (Hexsphere* planet = planet_.Get()) pointer->planetTransform = &planet->Object();
    pointer->defaultPointer = StatusPicture(PointerStatus::TILE);
    pointer->selectedPointer = StatusPicture(PointerStatus::SELECTED);
    pointer->busyPointer = StatusPicture(PointerStatus::BUSY);
    pointer->buildValidPtr = StatusPicture(PointerStatus::BUILD_OK);
    pointer->buildInvalidPtr = StatusPicture(PointerStatus::BUILD_INVALID);
    pointer->targetedPtr = StatusPicture(PointerStatus::TARGETED);
    // The tile the loader's refusal names carries the invalid mark.
    engine::SceneObject* error = scene_->CreateObject("Error Marker", &root->GetTransform());
    error->GetTransform().SetLocalScale(glm::vec3(size * 1.3f));
    errorMarker_ = error;
    auto* errorRenderer = error->AddComponent<engine::SpriteRenderer>(StatusPicture(PointerStatus::BUILD_INVALID));
    errorRenderer->SetEnabled(false);
  });
}

// Brings highlights, error marker, selection marker and hover in line with the current state. It
// starts by clearing each tile's highlight, so it can be called repeatedly after any change.
void EditorSession::ShowMarks() {
  Hexsphere* planet = scene_ ? planet_.Get() : nullptr;
  if (!planet) return;
  for (const auto& tile : planet->tiles)
    if (tile) tile->SetHighlight(false);
  for (int t : selection_)
    if (t < static_cast<int>(planet->tiles.size()) && planet->tiles[t]) planet->tiles[t]->SetHighlight(true);
  if (engine::SceneObject* error = errorMarker_.Get()) {
    auto* r = error->GetComponent<engine::SpriteRenderer>();
    const auto tile = errorPlace_.tile;
    const bool show = !buildError_.empty() && tile && *tile >= 0 && *tile < static_cast<int>(geometry_.size());
    r->SetEnabled(show);
    if (show) {
      // Lifted by 0.4 of the tile radius, above the hover marker at 0.3 and the selection marker
      // at 0.25, so the three do not coincide on one tile.
      error->GetTransform().SetPosition(geometry_[*tile].top + geometry_[*tile].normal * geometry_[*tile].radius * 0.4f);
      // The red tint is not undone here; it goes with the scene at the next rebuild, which is also
      // when errorPlace_ changes.
      if (planet->tiles[*tile]) planet->tiles[*tile]->SetColor({0.9f, 0.2f, 0.15f, 1.0f});
    }
  }
  Pointer* pointer = GetPointer();
  if (!pointer) return;
  if (auto primary = Primary()) {
    const TileGeometry& g = geometry_[*primary];
    pointer->setSelected(PointerStatus::SELECTED, g.top + g.normal * g.radius * 0.25f);
  } else {
    pointer->Deselect();
  }
  // The hover picture depends on the selection, so it is set again after the selection may have
  // changed.
  Hover(hovered_);
}

// Works in two ways: when the wanted display differs from the one shown, the labels are created or
// removed; otherwise only their visibility is updated for the present camera. It therefore has to
// be called again as the view moves.
void EditorSession::ShowTileInfo() {
  Hexsphere* planet = scene_ ? planet_.Get() : nullptr;
  if (!planet || !tools_) return;
  const TileDisplayOptions want =
      tools_->Mode == ToolMode::PaintNavWeight ? TileDisplayOptions::NavWeight : TileDisplayOptions::None;
  if (static_cast<int>(want) == infoShown_) {
    // Only labels on the side in view: the far side's would show around the planet's rim.
    const engine::Camera* camera = engine::Camera::Main();
    engine::SceneObject* root = tileInfo_.Get();
    if (!camera || !root) return;
    const glm::vec3 eye = camera->GetTransform().Position();
    for (engine::TextLabel* label : root->GetComponentsInChildren<engine::TextLabel>(true)) {
      // The tile number is read back from the object's name, so this prefix must match the one
      // used when the labels are created below.
      const int t = std::atoi(label->Object().Name().c_str() + std::strlen("Tile Info "));
      if (t < 0 || t >= static_cast<int>(geometry_.size())) continue;
      // The product is -1 for a tile seen head on and 0 for one seen edge on; -0.3 hides labels
      // from about 17 degrees before the edge.
      label->SetEnabled(glm::dot(glm::normalize(geometry_[t].top - eye), geometry_[t].normal) < -0.3f);
    }
    return;
  }
  infoShown_ = static_cast<int>(want);
  if (engine::SceneObject* old = tileInfo_.Get()) scene_->DestroyImmediate(old);
  for (const auto& tile : planet->tiles)
    if (tile) tile->InfoDisplayOption = want;
  if (want == TileDisplayOptions::None) return;
  scene_->Build([&] {
    engine::SceneObject* root = scene_->CreateObject("Tile Info");
    tileInfo_ = root;
    for (std::size_t i = 0; i < geometry_.size(); ++i) {
      const int t = static_cast<int>(i);
      const bool walkable = doc_.Walkable(t);
      const int cost = doc_.PathCost(t);
      // Walkable tiles of cost 1 are the ordinary case and get no label; the rest show their cost,
      // or "x" when not walkable.
      if (walkable && cost == 1) continue;
      engine::SceneObject* o = scene_->CreateObject("Tile Info " + std::to_string(t), &root->GetTransform());
      o->GetTransform().SetPosition(geometry_[i].top + geometry_[i].normal * geometry_[i].radius * 0.5f);
      auto* label = o->AddComponent<engine::TextLabel>(walkable ? std::to_string(cost) : std::string("x"));
      label->SetColor(walkable ? engine::Color{1.0f, 0.95f, 0.4f, 1.0f} : engine::Color{1.0f, 0.35f, 0.3f, 1.0f});
      label->SetFontSize(40.0f);
      o->GetTransform().SetLocalScale(glm::vec3(geometry_[i].radius * 0.6f));
    }
  });
}

// ---- view ------------------------------------------------------------------------------------

void EditorSession::Orbit(float yawDegrees, float pitchDegrees) {
  // Keeps yaw within -180..180: 170 plus 30 becomes -160, the same direction.
  yaw = std::remainder(yaw + yawDegrees, 360.0f);
  // Stops short of the poles, where the view direction would be parallel to the up vector that
  // ApplyView passes to LookRotation.
  pitch = std::clamp(pitch + pitchDegrees, -85.0f, 85.0f);
}

void EditorSession::Zoom(float factor) {
  // Factors below 1 move closer. Zero, negative and non-finite factors are ignored, and the limits
  // keep the eye outside the planet's radius.
  if (std::isfinite(factor) && factor > 0.0f)
    distance = std::clamp(distance * factor, planetRadius_ * 1.25f, planetRadius_ * 12.0f);
}

void EditorSession::ApplyView(float aspect) {
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) return;
  const float y = glm::radians(yaw), p = glm::radians(pitch);
  // Yaw 90 with pitch 0 puts the eye on the +x axis. The eye circles the world origin and looks
  // back at it.
  const glm::vec3 eye = distance * glm::vec3(std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y));
  const glm::quat rotation = engine::math::LookRotation(-eye, glm::vec3(0.0f, 1.0f, 0.0f));
  // The planet sits in the middle of what the side panel leaves free.
  const float f = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
  const glm::vec3 right = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
  // f * aspect * distance is half the visible width at the planet's distance, so a viewShift of
  // 0.2 moves the camera right and the planet left by a tenth of the view's width.
  camera->GetTransform().SetPosition(eye + right * (viewShift * f * aspect * distance));
  camera->GetTransform().SetRotation(rotation);
}

// Turns a point in the view, measured from the top left with y downwards, into a world ray.
// Without a camera or with an empty view the direction is zero, which Pick answers with no tile.
void EditorSession::RayAt(const glm::vec2& point, const glm::vec2& size, glm::vec3& origin, glm::vec3& direction) const {
  const engine::Camera* camera = engine::Camera::Main();
  if (!camera || size.x <= 0.0f || size.y <= 0.0f) {
    origin = direction = glm::vec3(0.0f);
    return;
  }
  const float f = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
  // In a view of 800 by 600, point (400, 300) gives (0, 0) and point (0, 0) gives (-1, 1).
  const float nx = point.x / size.x * 2.0f - 1.0f, ny = 1.0f - point.y / size.y * 2.0f;
  const engine::Transform& t = camera->GetTransform();
  origin = t.Position();
  direction = glm::normalize(t.Rotation() * glm::vec3(nx * f * size.x / size.y, ny * f, 1.0f));
}

// The reverse of RayAt for a tile's middle. (-1, -1) means no camera, no such tile, or a tile
// behind the camera; a tile hidden by the planet itself still gets a point.
glm::vec2 EditorSession::ScreenPointOf(int tile, const glm::vec2& size) const {
  const engine::Camera* camera = engine::Camera::Main();
  if (!camera || tile < 0 || tile >= static_cast<int>(geometry_.size())) return {-1.0f, -1.0f};
  const engine::Transform& t = camera->GetTransform();
  const glm::vec3 local = glm::inverse(t.Rotation()) * (geometry_[tile].top - t.Position());
  // Also keeps the division by depth below away from zero.
  if (local.z <= 1e-6f) return {-1.0f, -1.0f};
  const float f = 1.0f / std::tan(glm::radians(camera->fieldOfView) * 0.5f);
  const float nx = local.x * f / (size.x / size.y) / local.z, ny = local.y * f / local.z;
  return {(nx * 0.5f + 0.5f) * size.x, (0.5f - ny * 0.5f) * size.y};
}

// Intersects the ray with each tile's disc and returns the nearest hit, or nothing. It needs the
// scene for nothing but the cached geometry.
std::optional<int> EditorSession::Pick(const glm::vec3& origin, const glm::vec3& direction) const {
  std::optional<int> best;
  float bestT = 1e30f;
  for (std::size_t i = 0; i < geometry_.size(); ++i) {
    const TileGeometry& g = geometry_[i];
    const float facing = glm::dot(direction, g.normal);
    if (facing >= -1e-4f) continue;  // seen from behind or edge on
    // Distance along the ray to the tile's plane; as direction has unit length, values compare
    // directly between tiles.
    const float t = glm::dot(g.top - origin, g.normal) / facing;
    if (t <= 0.0f || t >= bestT) continue;
    if (glm::length(origin + direction * t - g.top) > g.radius) continue;
    bestT = t;
    best = static_cast<int>(i);
  }
  return best;
}

// ---- pointer and selection -------------------------------------------------------------------

PointerStatus EditorSession::StatusOver(int tile) const {
  // Busy outranks all other states, matching Apply, which refuses edits meanwhile.
  if (busy_) return PointerStatus::BUSY;
  if (!tools_) return PointerStatus::TILE;
  if (tools_->Mode == ToolMode::PaintObject) {
    if (tools_->ObjectMode == ObjectPaintMode::Remove)
      return doc_.EntriesAt(tile).empty() ? PointerStatus::BUILD_INVALID : PointerStatus::TARGETED;
    return doc_.CanPlace(static_cast<ObjectKind>(tools_->SelectedObjectIndex), tile, neighbours_)
               ? PointerStatus::BUILD_OK
               : PointerStatus::BUILD_INVALID;
  }
  // In Select mode a tile with something on it shows as targeted even when it is also selected.
  if (tools_->Mode == ToolMode::Select && !doc_.EntriesAt(tile).empty()) return PointerStatus::TARGETED;
  if (std::find(selection_.begin(), selection_.end(), tile) != selection_.end()) return PointerStatus::SELECTED;
  return PointerStatus::TILE;
}

void EditorSession::Hover(std::optional<int> tile) {
  if (tile && (*tile < 0 || *tile >= static_cast<int>(geometry_.size()))) tile.reset();
  // Remembered even without a pointer, so that ShowMarks and SetBusy can repeat the hover later.
  hovered_ = tile;
  Pointer* pointer = GetPointer();
  if (!pointer) return;
  if (!tile) {
    pointer->unsetPointer();
    return;
  }
  const TileGeometry& g = geometry_[*tile];
  pointer->setPointer(StatusOver(*tile), g.top + g.normal * g.radius * 0.3f, g.normal);
}

// Without add the selection becomes this one tile; with add the tile is toggled: adding 5 to {3,
// 5} leaves {3}. Unknown tiles are ignored.
void EditorSession::Select(int tile, bool add) {
  if (tile < 0 || tile >= static_cast<int>(geometry_.size())) return;
  auto it = std::find(selection_.begin(), selection_.end(), tile);
  if (!add) {
    selection_ = {tile};
  } else if (it != selection_.end()) {
    selection_.erase(it);
  } else {
    selection_.push_back(tile);
  }
  ShowMarks();
}

void EditorSession::ClearSelection() {
  selection_.clear();
  ShowMarks();
}

void EditorSession::SetBusy(bool busy) {
  busy_ = busy;
  if (Pointer* pointer = GetPointer()) {
    if (busy) pointer->setMode(PointerStatus::BUSY);
    else pointer->clearMode();
  }
  // Chooses the picture again, since StatusOver answers differently while busy.
  Hover(hovered_);
}

// ---- tools -----------------------------------------------------------------------------------

std::vector<int> EditorSession::Targets(int tile) const {
  // Pressing a tile inside the selection edits the whole selection and ignores the brush; pressing
  // elsewhere uses the brush and leaves the selection out. The caller must pass a valid tile, as
  // geometry_ is indexed unchecked.
  if (std::find(selection_.begin(), selection_.end(), tile) != selection_.end()) return selection_;
  std::vector<int> around{tile};
  // The brush: every tile whose middle lies within SelectRadius planet radii of the one pressed.
  const float reach = tools_ ? tools_->SelectRadius * planetRadius_ : 0.0f;
  for (std::size_t i = 0; i < geometry_.size(); ++i)
    if (static_cast<int>(i) != tile && glm::length(geometry_[i].top - geometry_[tile].top) <= reach)
      around.push_back(static_cast<int>(i));
  return around;
}

// Uses the current tool on a tile and returns what the document reports for the edit; it is false
// for a bad tile, while busy and for plain selecting. The scene follows at the next Refresh.
bool EditorSession::Apply(int tile) {
  if (!tools_ || tile < 0 || tile >= static_cast<int>(geometry_.size()) || busy_) return false;
  const std::vector<int> targets = Targets(tile);
  switch (tools_->Mode) {
    case ToolMode::PaintHeight: {
      const float step = tools_->ExtrudeHeight > 0.0f ? tools_->ExtrudeHeight : 0.01f;
      // Flatten takes the height as an absolute level, so 0 is meaningful there; for the other
      // edits it is a step, where zero or less falls back to 0.01.
      const float level = heightEdit == HeightEdit::Flatten ? tools_->ExtrudeHeight : step;
      return doc_.PaintHeight(targets, heightEdit, level);
    }
    case ToolMode::PaintNavWeight: {
      // While walkability is being painted, the cost settings are not used.
      if (paintWalkability) return doc_.SetWalkable(targets, paintWalkable);
      const CostEdit edit = tools_->NavCostMode == NavCostPaintMode::Add        ? CostEdit::Add
                            : tools_->NavCostMode == NavCostPaintMode::Subtract ? CostEdit::Subtract
                                                                                : CostEdit::Set;
      return doc_.PaintPathCost(targets, edit, std::max(1, tools_->SelectedPathCost));
    }
    case ToolMode::PaintGroupID:
    case ToolMode::PaintMaterial:
      return doc_.PaintGroup(targets, tools_->SelectedGroup);
    case ToolMode::PaintObject:
      // Objects are placed and removed on the pressed tile alone; neither brush nor selection
      // applies.
      if (tools_->ObjectMode == ObjectPaintMode::Remove) return doc_.RemoveAt(tile);
      return doc_.Place(static_cast<ObjectKind>(tools_->SelectedObjectIndex), tile, neighbours_);
    case ToolMode::Select:
      Select(tile, false);
      return false;
  }
  return false;
}

// Generates regions on a throwaway planet of the same detail level, then hands groups, heights and
// walkability to the document in one call. The scene is gone before the document changes; only the
// three lists survive it.
bool EditorSession::RandomRegions(unsigned seed) {
  const int detail = doc_.Json().value("/planet/detailLevel"_json_pointer, 0);
  std::vector<int> groups;
  std::vector<float> heights;
  std::vector<bool> walkable;
  {
    engine::Scene scene("editor regions");
    scene.Build([&] {
      auto* planet = scene.CreateObject("Planet")->AddComponent<Hexsphere>();
      planet->detailLevel = detail;
      // At least six groups are offered, even when the level uses fewer.
      for (int i = 0; i < std::max(doc_.GroupCount(), 6); ++i)
        planet->GroupMaterials.push_back(std::make_shared<engine::Material>("Group"));
      planet->BuildPlanet();
      // Seeded after the planet is built and right before the generation, so random numbers drawn
      // while building cannot shift the regions a seed gives.
      engine::Random::Seed(seed);
      planet->generateRandomRegions();
      for (const auto& tile : planet->tiles) {
        // Missing tiles get neutral values instead of being skipped, which keeps the three lists
        // aligned by tile number.
        groups.push_back(tile ? tile->GroupID : 0);
        heights.push_back(tile ? tile->ExtrudedHeight : 0.0f);
        walkable.push_back(tile ? tile->navigable : true);
      }
    });
  }
  Hexsphere::planetInstances.clear();
  if (groups.empty()) return false;
  return doc_.SetTiles(groups, heights, walkable);
}

bool EditorSession::Save(std::string& error) {
  if (path_.empty()) {
    error = "the level has no file name yet";
    return false;
  }
  // The document is written in full, including entries that Rebuild left out of the shown scene
  // because the loader refused them.
  return WriteWhole(path_, LevelText(doc_.Json()), error);
}

}  // namespace editor
