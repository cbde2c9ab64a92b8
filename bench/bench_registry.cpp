// What the display side spends each frame of the demo, as the built-in player plays it, finding
// what to draw: walking the scene's registries (now) against searching the whole scene for every
// kind as it did before (argument 1), alone and as part of the whole drawn frame (offscreen,
// 1280x720, with the HUD, as the game draws). Before/after is the ratio of the two arguments.
#include <benchmark/benchmark.h>

#include "BenchInstallDir.h"

#include "ProcessCpu.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "app/InstallDir.h"
#include "app/LevelLoader.h"
#include "app/autoplay/AutoPlayer.h"
#include "core/AutoSave.h"
#include "crafting/CraftButton.h"
#include "crafting/CraftByADSButton.h"
#include "crafting/Progress.h"
#include "debug/FPSMonitoring.h"
#include "engine/assets/Assets.h"
#include "engine/controls/Joystick.h"
#include "engine/events/Registry.h"
#include "engine/log/Log.h"
#include "engine/render/Display.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/Environment.h"
#include "engine/visual/HealthBar.h"
#include "engine/visual/HudPanel.h"
#include "engine/visual/LabelGroup.h"
#include "engine/visual/LineRenderer.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "planet/Hexsphere.h"
#include "player/CameraOrbit.h"
#include "ui/GameOverScreen.h"
#include "ui/GoalLine.h"

namespace {

/// The searches one drawn frame made before: the renderer's meshes, sprites, lines, solid sphere
/// and environment, the HUD's screen texts, world labels and panels, the input layer's joysticks,
/// and the game HUD's pass over every component (its kind remembered per type, as it was).
std::size_t Searches(const engine::Scene& scene, std::unordered_map<const std::type_info*, int>& kinds) {
  std::size_t n = scene.FindAll<engine::MeshRenderer>().size() + scene.FindAll<engine::SpriteRenderer>().size() +
                  scene.FindAll<engine::LineRenderer>().size() + (scene.FindFirst<engine::SolidSphere>() ? 1 : 0) +
                  (scene.FindFirst<engine::Environment>() ? 1 : 0) + scene.FindAll<engine::TextLabel>().size() +
                  scene.FindAll<engine::LabelGroup>().size() + scene.FindAll<engine::TextLabel>().size() +
                  scene.FindAll<engine::HudPanel>().size() + scene.FindAll<engine::Joystick>().size();
  for (engine::Component* c : scene.FindAll<engine::Component>()) {
    auto it = kinds.find(&typeid(*c));
    if (it == kinds.end()) {
      int kind = 0;
      if (dynamic_cast<Progress*>(c)) kind = 1;
      else if (dynamic_cast<engine::HealthBar*>(c)) kind = 2;
      else if (dynamic_cast<CraftButton*>(c)) kind = 3;
      else if (dynamic_cast<CraftByADSButton*>(c)) kind = 4;
      else if (dynamic_cast<GameOverScreen*>(c)) kind = 5;
      else if (dynamic_cast<FPSMonitoring*>(c)) kind = 6;
      else if (dynamic_cast<GoalLine*>(c)) kind = 7;
      else if (dynamic_cast<AutoSave*>(c)) kind = 8;
      it = kinds.emplace(&typeid(*c), kind).first;
    }
    n += static_cast<std::size_t>(it->second);
  }
  return n;
}

/// The same found through the registries, as the display side and the HUD find it now.
template <class T>
std::size_t Walk(engine::Scene& scene) {
  std::size_t n = 0;
  for (T* m : engine::Registry<T>::Of(scene).Members())
    if (!engine::Registry<T>::Hidden(*m)) ++n;
  return n;
}
std::size_t Registries(engine::Scene& scene) {
  return Walk<engine::MeshRenderer>(scene) + Walk<engine::SpriteRenderer>(scene) + Walk<engine::LineRenderer>(scene) +
         Walk<engine::SolidSphere>(scene) + Walk<engine::Environment>(scene) + 2 * Walk<engine::TextLabel>(scene) +
         Walk<engine::LabelGroup>(scene) + engine::Registry<engine::HudPanel>::Of(scene).Live().size() +
         Walk<engine::Joystick>(scene) + engine::Registry<Progress>::Of(scene).Live().size() +
         engine::Registry<engine::HealthBar>::Of(scene).Live().size() +
         engine::Registry<CraftButton>::Of(scene).Live().size() +
         engine::Registry<CraftByADSButton>::Of(scene).Live().size() +
         (engine::Registry<GameOverScreen>::Of(scene).First() ? 1 : 0) +
         (engine::Registry<FPSMonitoring>::Of(scene).First() ? 1 : 0) +
         (engine::Registry<GoalLine>::Of(scene).First() ? 1 : 0) +
         (engine::Registry<AutoSave>::Of(scene).First() ? 1 : 0);
}

/// The demo with the built-in player at work, its first frames played.
struct Demo {
  explicit Demo(engine::Display* display) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Assets::SetRoot(BenchInstallDir() + "/assets");
    engine::SetPrefs(store.get());
    Hexsphere::planetInstances.clear();
    scene = std::make_unique<engine::Scene>(level.sceneName);
    BuildLevel(*scene, level);
    bot = std::make_unique<AutoPlayer>(*scene);
    bot->SetOutput([](const std::string&) {});
    for (CameraOrbit* orbit : scene->FindAll<CameraOrbit>()) orbit->steerWithView = false;
    for (int i = 0; i < 30; ++i) {
      scene->Frame(1.0f / 60.0f);
      if (display) display->RenderFrame(*scene);
    }
  }
  ~Demo() {
    bot.reset();
    scene.reset();
    engine::SetPrefs(nullptr);
  }
  LevelFile level = ReadLevelFile(DefaultLevelPath(BenchInstallDir()));
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
  std::unique_ptr<engine::Scene> scene;
  std::unique_ptr<AutoPlayer> bot;
};

// Finding alone, timed between frames of play (components come and go as the game goes on, which
// is when a search had to look at the whole scene again).
void BM_FindWhatToDraw(benchmark::State& state) {
  Demo demo(nullptr);
  const bool searching = state.range(0) != 0;
  std::unordered_map<const std::type_info*, int> kinds;
  std::size_t found = 0;
  for (auto _ : state) {
    demo.scene->Frame(1.0f / 60.0f);
    const auto start = std::chrono::steady_clock::now();
    found += searching ? Searches(*demo.scene, kinds) : Registries(*demo.scene);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  benchmark::DoNotOptimize(found);
  state.counters["objects"] = static_cast<double>(demo.scene->ObjectCount());
}

// The whole frame as the window runs it: the scene's frame, drawing with the HUD, the GPU done.
void BM_DemoDrawnFrame(benchmark::State& state) {
  engine::Display display;
  engine::DisplayOptions options;
  options.offscreen = true;
  std::string error;
  if (!display.Open(options, error)) {
    state.SkipWithError(("no offscreen display: " + error).c_str());
    return;
  }
  Demo demo(&display);
  const bool searching = state.range(0) != 0;
  std::unordered_map<const std::type_info*, int> kinds;
  std::size_t found = 0;
  display.Finish();
  const double cpuStart = ProcessCpuSeconds();
  for (auto _ : state) {
    demo.scene->Frame(1.0f / 60.0f);
    if (searching) found += Searches(*demo.scene, kinds);
    display.RenderFrame(*demo.scene);
    display.Finish();
  }
  benchmark::DoNotOptimize(found);
  state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpuStart) * 1000.0 / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_FindWhatToDraw)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_DemoDrawnFrame)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
