// Process start of the game program: the bare start (--version: loading and linking), a headless
// run of the demo that plays no frame (start, data folder, store, log, level built, then the
// quit's durable save), both as whole processes; the demo level's build with its first frame
// alone, in process; the demo level file's parse alone, in process, by the JSON library and by the
// quick reader; and start to the end of the first headless frame of the demo, measured twice in
// the same runs: from outside (spawn until the program's line about its first frame arrives on a
// pipe) and by the program itself (its process start, taken as the CPU time it had used when main
// began, to the end of that frame).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/InstallDir.h"
#include "app/JsonText.h"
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

/// One run of the demo headless for one frame, in `dataDir`, timed from outside and by itself.
struct FirstFrame {
  double outsideMs = 0.0;
  double insideMs = 0.0;
  double beforeMainMs = 0.0;
};

FirstFrame RunToFirstFrame(const fs::path& dataDir) {
  std::vector<std::string> all = {Program(), "--headless", "--seconds", "0.01", "--log-level", "debug",
                                  "--data-dir", dataDir.string()};
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  FirstFrame result;
  bool seen = false;
  std::string text;
  char buffer[4096];
  for (ssize_t got; rc == 0 && (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
    if (seen) continue;
    const std::size_t at = text.find("[debug] first frame ");
    if (at == std::string::npos || text.find('\n', at) == std::string::npos) continue;
    result.outsideMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    seen = std::sscanf(text.c_str() + at, "[debug] first frame %lf ms after the process started (%lf ms before main)",
                       &result.insideMs, &result.beforeMainMs) == 2;
  }
  close(fds[0]);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !seen) {
    std::fprintf(stderr, "bench_startup: %s failed or never told its first frame:\n%s\n", argv[0], text.c_str());
    std::exit(1);
  }
  return result;
}

// Arg 0: a fresh data folder each time (a first start: the store is created); 1: a player's folder
// from an earlier game, as at most starts. The time is the outside figure.
void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  const bool fresh = state.range(0) == 0;
  const fs::path dir = fs::temp_directory_path() / ("hexplanet-bench-first-" + std::to_string(getpid()));
  fs::remove_all(dir);
  if (!fresh) RunToFirstFrame(dir);
  FirstFrame sum;
  for (auto _ : state) {
    const FirstFrame run = RunToFirstFrame(dir);
    state.SetIterationTime(run.outsideMs / 1000.0);
    sum.outsideMs += run.outsideMs;
    sum.insideMs += run.insideMs;
    sum.beforeMainMs += run.beforeMainMs;
    if (fresh) {
      state.PauseTiming();
      fs::remove_all(dir);
      state.ResumeTiming();
    }
  }
  fs::remove_all(dir);
  const double n = static_cast<double>(state.iterations());
  state.counters["outside_ms"] = sum.outsideMs / n;
  state.counters["inside_ms"] = sum.insideMs / n;
  state.counters["before_main_ms"] = sum.beforeMainMs / n;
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

// The demo level's text into its document (warm, in process). Arg 0: the JSON library's parser, the
// earlier way; 1: the quick reader the loader uses first.
void BM_DemoLevelParse(benchmark::State& state) {
  std::string error;
  const std::optional<std::string> install = FindInstallDir(error);
  if (!install) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::ifstream in(DefaultLevelPath(*install), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string level = text.str();
  const bool quick = state.range(0) == 1;
  for (auto _ : state) {
    nlohmann::json document;
    if (quick) {
      if (!ReadJsonQuickly(level, document)) state.SkipWithError("the quick reader refused the demo level");
    } else {
      document = nlohmann::json::parse(level);
    }
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * level.size()));
}

}  // namespace

BENCHMARK(BM_DemoLevelParse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessStartVersion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStartToQuitWithoutFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStartToFirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoLevelBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
