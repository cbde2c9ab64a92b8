// Frame time of the demo level at 1280x720 offscreen while the built-in player plays it: a scene
// frame, drawing with the HUD, and waiting for the GPU. With the sky and the sun's soft shadows as
// the game draws them (first argument 1), and with the shadows turned off (0) for the ratio; a
// second argument above 0 sets the shadow map's size instead of the game's.
#include <benchmark/benchmark.h>

#include "BenchInstallDir.h"

#include "ProcessCpu.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/InstallDir.h"
#include "app/LevelLoader.h"
#include "app/autoplay/AutoPlayer.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/render/Display.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/Environment.h"
#include "planet/Hexsphere.h"
#include "player/CameraOrbit.h"

namespace {

void BM_RenderDemo(benchmark::State& state) {
  engine::Display display;
  engine::DisplayOptions options;
  options.offscreen = true;
  std::string error;
  if (!display.Open(options, error)) {
    state.SkipWithError(("no offscreen display: " + error).c_str());
    return;
  }
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  engine::Assets::SetRoot(BenchInstallDir() + "/assets");
  const LevelFile level = ReadLevelFile(DefaultLevelPath(BenchInstallDir()));
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  Hexsphere::planetInstances.clear();
  {
    engine::Scene scene(level.sceneName);
    BuildLevel(scene, level);
    AutoPlayer bot(scene);
    bot.SetOutput([](const std::string&) {});
    for (CameraOrbit* orbit : scene.FindAll<CameraOrbit>()) orbit->steerWithView = false;
    if (auto* env = scene.FindFirst<engine::Environment>()) env->shadows = state.range(0) != 0;
    if (state.range(1) > 0) display.Renderer().shadowMapSize = static_cast<int>(state.range(1));
    for (int i = 0; i < 30; ++i) {
      scene.Frame(1.0f / 60.0f);
      display.RenderFrame(scene);
    }
    display.Finish();
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
      scene.Frame(1.0f / 60.0f);
      display.RenderFrame(scene);
      display.Finish();
    }
    state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpuStart) * 1000.0 / static_cast<double>(state.iterations());
    const auto& stats = display.Renderer().Stats();
    state.counters["meshes"] = static_cast<double>(stats.batchedMeshes);
    state.counters["hidden"] = static_cast<double>(stats.hiddenMeshes);
    state.counters["casters"] = static_cast<double>(stats.shadowCasters);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  engine::SetPrefs(nullptr);
}

}  // namespace

BENCHMARK(BM_RenderDemo)->Unit(benchmark::kMillisecond)->UseRealTime()->Args({1, 0})->Args({0, 0})->Args({1, 2048})->Args({1, 64})->MinTime(3.0);

BENCHMARK_MAIN();
