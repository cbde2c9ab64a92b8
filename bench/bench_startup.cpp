// Process start of the game program: the bare start (--version: loading and linking), and a
// headless run of the demo that plays no frame (start, data folder, store, log, level built, then
// the quit's durable save), both as whole processes; and the demo level's build with its first
// frame alone, in process. Start to the first frame is the first's start plus the last.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/InstallDir.h"
#include "app/LevelLoader.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// The game program built beside this benchmark.
std::string Program() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / "hexplanet").string();
}

/// Runs the program with `args`, its output thrown away; exits the benchmark when it fails.
void Run(const std::vector<std::string>& args) {
  std::vector<std::string> all = {Program()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_startup: %s failed\n", argv[0]);
    std::exit(1);
  }
}

void BM_ProcessStartVersion(benchmark::State& state) {
  for (auto _ : state) Run({"--version"});
}

void BM_ProcessStartToQuitWithoutFrames(benchmark::State& state) {
  // A player's folder from an earlier game, as at most starts; headless is asked for outright.
  const fs::path dir = fs::temp_directory_path() / ("hexplanet-bench-" + std::to_string(getpid()));
  const std::vector<std::string> args = {"--headless", "--seconds", "0", "--log-level", "error", "--data-dir", dir.string()};
  Run(args);
  for (auto _ : state) Run(args);
  fs::remove_all(dir);
}

void BM_DemoLevelBuild(benchmark::State& state) {
  std::string error;
  const std::optional<std::string> install = FindInstallDir(error);
  if (!install) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  engine::Assets::SetRoot(*install + "/assets");
  const LevelFile level = ReadLevelFile(DefaultLevelPath(*install));
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  for (auto _ : state) {
    Hexsphere::planetInstances.clear();
    engine::Scene scene(level.sceneName);
    BuildLevel(scene, level);
    scene.Frame(1.0f / 60.0f);  // the first frame runs the starts
  }
  engine::SetPrefs(nullptr);
}

}  // namespace

BENCHMARK(BM_ProcessStartVersion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStartToQuitWithoutFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoLevelBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
