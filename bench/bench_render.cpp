// Frame time of the display at 1280x720 offscreen for planets of hexagonal tile meshes: 2,562 tiles
// (argument 4) and 10,242 (argument 5); each frame is a scene frame, drawing, and waiting for the GPU.
// The plain runs draw every tile as before; the "Solid" ones give the planet its solid body, so the
// far side is skipped, and the "Lit" ones add the sky and the sun's shadows as the game draws them.
// These columns are all alike (31 vertices, six full walls each). The "Game" runs build the planet
// the way a level does (its tiles, heights in steps as generated planets have them, solid body,
// sky and shadows); "GamePrevious" draws that planet the way it was drawn before, for the ratio:
// every tile with all its walls, from both sides, every pixel shaded in full, and every shadow
// caster drawn anew each frame. Each run also says where the calling thread's time goes (scene_ms,
// draw_ms: handing the frame to the driver, wait_ms: waiting for its pixels).
#include <benchmark/benchmark.h>

#include "ProcessCpu.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/render/Display.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Environment.h"
#include "engine/visual/Material.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/Primitives.h"
#include "app/LevelLoader.h"
#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"

namespace {

constexpr float kRadius = 20.0f;
constexpr int kShotFrame = 150;

/// A hexagonal column standing on its object's origin, +y up: a top face and six sides.
std::shared_ptr<engine::Mesh> HexColumn(float radius, float height) {
  auto m = std::make_shared<engine::Mesh>();
  const float step = glm::two_pi<float>() / 6.0f;
  auto corner = [&](int i, float y) { return glm::vec3(radius * std::cos(step * i), y, radius * std::sin(step * i)); };
  m->vertices.push_back({0, 0, 0});
  for (int i = 0; i < 6; ++i) m->vertices.push_back(corner(i, 0));
  for (int i = 0; i < 6; ++i) m->triangles.insert(m->triangles.end(), {0, 1 + (i + 1) % 6, 1 + i});
  for (int i = 0; i < 6; ++i) {
    const int base = static_cast<int>(m->vertices.size());
    m->vertices.insert(m->vertices.end(), {corner(i, 0), corner(i + 1, 0), corner(i + 1, -height), corner(i, -height)});
    m->triangles.insert(m->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}

/// The distinct corners of a level-5 icosphere: 10,242 tile centres.
std::vector<glm::vec3> TileCentres(int level) {
  auto sphere = engine::Primitives::Icosphere(kRadius, level);
  std::map<std::tuple<long, long, long>, glm::vec3> unique;
  for (const auto& v : sphere->vertices)
    unique.emplace(std::make_tuple(std::lround(v.x * 1000), std::lround(v.y * 1000), std::lround(v.z * 1000)), v);
  std::vector<glm::vec3> out;
  for (const auto& [key, v] : unique) out.push_back(v);
  return out;
}

struct Planet {
  engine::Scene scene{"bench"};
  std::vector<engine::SceneObject*> tiles;
  engine::SceneObject* camera = nullptr;

  Planet() = default;
  explicit Planet(int level) {
    const std::vector<glm::vec3> centres = TileCentres(level);
    const float spacing = kRadius * 2.0f * glm::pi<float>() / (5.0f * static_cast<float>(1 << level) * 1.1f);
    const engine::Color colours[] = {{0.35f, 0.7f, 0.3f}, {0.55f, 0.75f, 0.35f}, {0.8f, 0.75f, 0.5f}, {0.3f, 0.5f, 0.85f}};
    for (std::size_t i = 0; i < centres.size(); ++i) {
      engine::SceneObject* o = scene.CreateObject("tile");
      o->GetTransform().SetPosition(centres[i]);
      o->GetTransform().SetUp(glm::normalize(centres[i]));
      o->AddComponent<engine::MeshFilter>()->SetMesh(HexColumn(spacing * 0.55f, 0.3f + 0.1f * static_cast<float>(i % 3)));
      o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
          std::make_shared<engine::Material>("tile", colours[i % 4]));
      tiles.push_back(o);
    }
    AddCamera();
  }
  void AddCamera() {
    camera = scene.CreateObject("camera");
    camera->AddComponent<engine::Camera>();
    camera->GetTransform().SetPosition({0, 12, -45});
    camera->GetTransform().LookAt({0, 0, 0});
  }
};

/// A level's planet of 10 * 4^level + 2 tiles with radius kRadius, raised in steps like generated
/// planets: smooth hills, so many neighbours stand equally high.
void BuildGamePlanet(Planet& planet, int level) {
  const std::string text = R"({"scene": "bench", "planet": {"detailLevel": )" + std::to_string(level) +
                           R"(, "planetScale": 20, "groupColors": ["#5b9e4c", "#c9b27c", "#7f8a8c", "#3f7fbf"]}})";
  static auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  Hexsphere::planetInstances.clear();
  BuildLevel(planet.scene, ParseLevelFile("bench.json", text));
  Hexsphere* sphere = planet.scene.FindFirst<Hexsphere>();
  const glm::vec3 centre = sphere->GetTransform().Position();
  for (const auto& ref : sphere->tiles) {
    Tile* tile = ref.Get();
    const glm::vec3 d = glm::normalize(tile->GetTransform().Position() - centre);
    const float wave = std::sin(d.x * 5.0f + 1.0f) * std::cos(d.y * 4.0f) + 0.6f * std::sin(d.z * 7.0f);
    const int step = std::clamp(static_cast<int>(std::lround(wave * 2.0f)), -1, 3);
    tile->SetGroupID(step < 0 ? 3 : step % 3);
    tile->SetExtrusionHeight(0.0125f * static_cast<float>(step + 2));
    planet.tiles.push_back(&tile->Object());
  }
}

enum class Mode { Still, OneTileMoving, CameraOrbiting, Culled, CloseFollow };
enum class Look { Plain, Solid, Lit, Game, GamePrevious };

void RenderPlanet(benchmark::State& state, Mode mode, Look look = Look::Plain) {
  engine::Display display;
  engine::DisplayOptions options;
  options.offscreen = true;
  std::string error;
  if (!display.Open(options, error)) {
    state.SkipWithError(("no offscreen display: " + error).c_str());
    return;
  }
  const bool game = look == Look::Game || look == Look::GamePrevious;
  const bool previous = look == Look::GamePrevious;
  Tile::keepHiddenWalls = previous;
  if (previous) {
    display.Renderer().shadowHoldAngle = 0.0f;
    display.Renderer().flatShading = false;
  }
  std::unique_ptr<Planet> made = game ? std::make_unique<Planet>() : std::make_unique<Planet>(static_cast<int>(state.range(0)));
  Planet& planet = *made;
  if (game) {
    BuildGamePlanet(planet, static_cast<int>(state.range(0)));
    planet.AddCamera();
    if (previous)
      for (engine::SceneObject* tile : planet.tiles) tile->GetComponent<engine::MeshFilter>()->GetMesh()->backFacesHidden = false;
    Tile::keepHiddenWalls = false;
  } else if (look != Look::Plain) {
    // Drawn as the game draws its tiles: their backs are never in sight.
    for (engine::SceneObject* tile : planet.tiles) tile->GetComponent<engine::MeshFilter>()->GetMesh()->backFacesHidden = true;
    // Every column reaches down to 19.5: nothing is drawn inside this.
    planet.scene.CreateObject("body")->AddComponent<engine::SolidSphere>()->radius = kRadius - 0.55f;
  }
  if (look == Look::Lit && !game) planet.scene.CreateObject("environment")->AddComponent<engine::Environment>();
  display.Renderer().cullBackFaces = mode == Mode::Culled;
  planet.scene.Frame(1.0f / 60.0f);
  display.RenderFrame(planet.scene);
  display.Finish();
  int frame = 0, stillRedrawn = 0;
  double sceneSeconds = 0.0, drawSeconds = 0.0, waitSeconds = 0.0;
  const double cpuStart = ProcessCpuSeconds();
  // The scene as it stands at a frame of the run: what moves, and where the camera looks from.
  const auto place = [&](int frame) {
    if (mode == Mode::OneTileMoving) {
      auto& t = planet.tiles[static_cast<std::size_t>(frame) % planet.tiles.size()]->GetTransform();
      t.SetLocalScale(glm::vec3(0.5f + 0.5f * std::sin(frame * 0.1f)));
    }
    if (mode == Mode::CloseFollow) {
      // The play view: a few units above the surface, looking down ahead, travelling round.
      const float a = frame * 0.005f;
      const glm::vec3 ground(kRadius * std::sin(a), 0, -kRadius * std::cos(a));
      const glm::vec3 up = glm::normalize(ground);
      const glm::vec3 ahead(std::cos(a), 0, std::sin(a));
      planet.camera->GetTransform().SetPosition(ground + up * 9.0f - ahead * 8.0f);
      planet.camera->GetTransform().LookAt(ground, up);
    }
    if (mode == Mode::CameraOrbiting) {
      const float a = frame * 0.01f;
      planet.camera->GetTransform().SetPosition({45 * std::sin(a), 12, -45 * std::cos(a)});
      planet.camera->GetTransform().LookAt({0, 0, 0});
    }
  };
  for (auto _ : state) {
    ++frame;
    place(frame);
    const auto t0 = std::chrono::steady_clock::now();
    planet.scene.Frame(1.0f / 60.0f);
    const auto t1 = std::chrono::steady_clock::now();
    display.RenderFrame(planet.scene);
    const auto t2 = std::chrono::steady_clock::now();
    display.Finish();
    const auto t3 = std::chrono::steady_clock::now();
    sceneSeconds += std::chrono::duration<double>(t1 - t0).count();
    drawSeconds += std::chrono::duration<double>(t2 - t1).count();
    waitSeconds += std::chrono::duration<double>(t3 - t2).count();
    stillRedrawn += display.Renderer().Stats().stillShadowsDrawn ? 1 : 0;
  }
  const double perFrame = 1000.0 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpuStart) * perFrame;
  // Where the frame's time goes on the calling thread: the scene's frame, handing the drawing to
  // the driver (its vertex work and binning happen here), and waiting for the pixels.
  state.counters["scene_ms"] = sceneSeconds * perFrame;
  state.counters["draw_ms"] = drawSeconds * perFrame;
  state.counters["wait_ms"] = waitSeconds * perFrame;
  // With BENCH_RENDER_SHOT_DIR set, a frame of each run is written there, to look at: always the
  // same one, with its shadows drawn for it, so pictures of two builds can be compared.
  if (const char* dir = std::getenv("BENCH_RENDER_SHOT_DIR")) {
    place(kShotFrame);
    display.Renderer().shadowHoldAngle = 0.0f;
    planet.scene.Frame(1.0f / 60.0f);
    display.RenderFrame(planet.scene);
    display.Finish();
    std::string name = "look" + std::to_string(static_cast<int>(look)) + "_mode" + std::to_string(static_cast<int>(mode)) + "_" + std::to_string(state.range(0));
    for (char& c : name)
      if (c == '/') c = '_';
    std::string ignored;
    display.SaveScreenshot(std::string(dir) + "/" + name + ".png", ignored);
  }
  const auto& stats = display.Renderer().Stats();
  state.counters["tiles"] = static_cast<double>(stats.batchedMeshes);
  state.counters["vertices"] = static_cast<double>(stats.batchVertices);
  state.counters["culled"] = static_cast<double>(stats.culledMeshes);
  state.counters["hidden"] = static_cast<double>(stats.hiddenMeshes);
  state.counters["casters"] = static_cast<double>(stats.shadowCasters);
  // The share of frames that drew the still casters' shadow map anew (1: every frame).
  state.counters["shadow_redraws"] = static_cast<double>(stillRedrawn) / static_cast<double>(std::max(frame, 1));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderPlanetStill(benchmark::State& s) { RenderPlanet(s, Mode::Still); }
void BM_RenderPlanetOneTileMoving(benchmark::State& s) { RenderPlanet(s, Mode::OneTileMoving); }
void BM_RenderPlanetCameraOrbiting(benchmark::State& s) { RenderPlanet(s, Mode::CameraOrbiting); }
void BM_RenderPlanetBackFacesCulled(benchmark::State& s) { RenderPlanet(s, Mode::Culled); }
void BM_RenderPlanetCloseFollow(benchmark::State& s) { RenderPlanet(s, Mode::CloseFollow); }
void BM_RenderPlanetSolidStill(benchmark::State& s) { RenderPlanet(s, Mode::Still, Look::Solid); }
void BM_RenderPlanetSolidOrbiting(benchmark::State& s) { RenderPlanet(s, Mode::CameraOrbiting, Look::Solid); }
void BM_RenderPlanetLitOrbiting(benchmark::State& s) { RenderPlanet(s, Mode::CameraOrbiting, Look::Lit); }
void BM_RenderPlanetLitCloseFollow(benchmark::State& s) { RenderPlanet(s, Mode::CloseFollow, Look::Lit); }
void BM_RenderPlanetGameStill(benchmark::State& s) { RenderPlanet(s, Mode::Still, Look::Game); }
void BM_RenderPlanetGameOrbiting(benchmark::State& s) { RenderPlanet(s, Mode::CameraOrbiting, Look::Game); }
void BM_RenderPlanetGameCloseFollow(benchmark::State& s) { RenderPlanet(s, Mode::CloseFollow, Look::Game); }
void BM_RenderPlanetGamePreviousStill(benchmark::State& s) { RenderPlanet(s, Mode::Still, Look::GamePrevious); }
void BM_RenderPlanetGamePreviousOrbiting(benchmark::State& s) { RenderPlanet(s, Mode::CameraOrbiting, Look::GamePrevious); }
void BM_RenderPlanetGamePreviousCloseFollow(benchmark::State& s) { RenderPlanet(s, Mode::CloseFollow, Look::GamePrevious); }

}  // namespace

BENCHMARK(BM_RenderPlanetStill)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetOneTileMoving)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetCameraOrbiting)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetBackFacesCulled)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetCloseFollow)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetSolidStill)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetSolidOrbiting)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetLitOrbiting)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetLitCloseFollow)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetGameStill)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetGameOrbiting)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetGameCloseFollow)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetGamePreviousStill)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetGamePreviousOrbiting)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);
BENCHMARK(BM_RenderPlanetGamePreviousCloseFollow)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(5);

BENCHMARK_MAIN();
