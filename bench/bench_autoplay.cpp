// A headless run of the built-in player on a bundled level: game seconds played per wall second,
// and the process's peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/InstallDir.h"
#include "app/LevelLoader.h"
#include "app/autoplay/AutoPlayer.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kGameSeconds = 600.0;

/// The game's data folder; the benchmark cannot run without it.
std::string InstallDir() {
  std::string error;
  const std::optional<std::string> dir = FindInstallDir(error);
  if (!dir) {
    std::fprintf(stderr, "bench_autoplay: %s\n", error.c_str());
    std::exit(1);
  }
  return *dir;
}

/// HEXPLANET_BENCH_LEVEL, else the bundled level `name`, else the demo level.
std::string LevelPath(const std::string& name) {
  if (const char* chosen = std::getenv("HEXPLANET_BENCH_LEVEL"); chosen && *chosen) return chosen;
  const std::string bundled = InstallDir() + "/levels/" + name;
  return std::filesystem::exists(bundled) ? bundled : DefaultLevelPath(InstallDir());
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_AutoplayRun(benchmark::State& state, const char* levelName) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  engine::Assets::SetRoot(InstallDir() + "/assets");
  const LevelFile level = ReadLevelFile(LevelPath(levelName));
  double game = 0.0, wall = 0.0;
  int opened = 0, won = 0;
  for (auto _ : state) {
    auto store = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store.get());
    engine::Random::Seed(1);
    const auto start = std::chrono::steady_clock::now();
    {
      engine::Scene scene(level.sceneName);
      BuildLevel(scene, level);
      AutoPlayer bot(scene);
      bot.SetOutput([](const std::string&) {});
      long long frames = 0;
      while (frames * static_cast<double>(kFrame) < kGameSeconds && !bot.Won()) {
        scene.Frame(kFrame);
        ++frames;
      }
      game += frames * static_cast<double>(kFrame);
      opened = bot.OpenedTiles();
      won = bot.Won() ? 1 : 0;
      scene.ApplicationQuit();
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    engine::SetPrefs(nullptr);
  }
  state.counters["game_s_per_wall_s"] = wall > 0.0 ? game / wall : 0.0;
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["tiles_opened"] = opened;
  state.counters["won"] = won;
  state.SetLabel(std::filesystem::path(LevelPath(levelName)).filename().string());
}
// The small first level, and the demo level the goal is set for (600 game seconds a wall second).
BENCHMARK_CAPTURE(BM_AutoplayRun, first, "first.json")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_AutoplayRun, demo, "demo.json")->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
