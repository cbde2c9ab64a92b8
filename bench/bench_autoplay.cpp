// The headless built-in player as the goal means it: the program itself run with
// `--headless --autoplay --seconds 400` on a fresh data folder, its own game_seconds / wall_seconds,
// and the child's peak memory. Also the same game played inside this process (no data folder:
// an in-memory store, no analytics, errors-only log), and the unit step probe's two answers.
//
// The program's run and the in-process one differ by what the program does around the scene:
// the durable store (a save after each tile opening and every 30 s, each an fdatasync), the
// analytics outbox, the log. Their ratio is reported so neither figure is read for the other.
#include <benchmark/benchmark.h>

#include "BenchInstallDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "app/InstallDir.h"
#include "app/LevelLoader.h"
#include "app/autoplay/AutoPlayer.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/TileProbe.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kGameSeconds = 600.0;
constexpr int kProgramRuns = 3;

/// HEXPLANET_BENCH_LEVEL, else the bundled level `name`, else the demo level.
std::string LevelPath(const std::string& name) {
  if (const char* chosen = std::getenv("HEXPLANET_BENCH_LEVEL"); chosen && *chosen) return chosen;
  const std::string bundled = BenchInstallDir() + "/levels/" + name;
  return fs::exists(bundled) ? bundled : DefaultLevelPath(BenchInstallDir());
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

/// The program built beside this benchmark.
std::string ProgramPath() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / "hexplanet").string();
}

struct ProgramRun {
  bool ok = false;
  double gameSeconds = 0.0, wallSeconds = 0.0, peakMegabytes = 0.0;
  bool won = false;
};

/// One `hexplanet --headless --autoplay` on a fresh data folder: its summary line and peak memory.
ProgramRun RunProgram(const std::string& level, int index) {
  ProgramRun run;
  const fs::path dir = fs::temp_directory_path() /
                       ("hexplanet-bench-autoplay-" + std::to_string(getpid()) + "-" + std::to_string(index));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path out = dir / "summary.json";
  std::vector<std::string> args = {ProgramPath(), "--headless", "--autoplay", "--seconds", "400",
                                   "--level", level, "--data-dir", (dir / "data").string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
      std::FILE* f = std::fopen(out.c_str(), "r");
      std::string text;
      if (f) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
      }
      const auto json = nlohmann::json::parse(text.substr(0, text.find('\n')), nullptr, false);
      if (json.is_object() && json.contains("game_seconds") && json.contains("wall_seconds")) {
        run.gameSeconds = json["game_seconds"].get<double>();
        run.wallSeconds = json["wall_seconds"].get<double>();
        run.won = json.value("won", false);
        run.ok = run.wallSeconds > 0.0;
      }
    }
  }
  fs::remove_all(dir);
  return run;
}

/// The in-process game, build to quit; its game seconds and wall seconds.
std::pair<double, double> PlayInProcess(const LevelFile& level, int* opened, bool* won) {
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  engine::Random::Seed(1);  // the program's default seed
  Hexsphere::planetInstances.clear();  // as the program does before each build
  const auto start = std::chrono::steady_clock::now();
  double game = 0.0;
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
    game = frames * static_cast<double>(kFrame);
    *opened = bot.OpenedTiles();
    *won = bot.Won();
    scene.ApplicationQuit();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  engine::SetPrefs(nullptr);
  return {game, wall};
}

void Setup() {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  engine::Assets::SetRoot(BenchInstallDir() + "/assets");
}

// The goal's figure: the program's own rate (median of a few runs; the best one too, as a shared
// machine only ever slows a run down), its peak memory, and how it compares with the same game
// played in this process.
void BM_ProgramAutoplay(benchmark::State& state, const char* levelName) {
  Setup();
  const std::string path = LevelPath(levelName);
  std::vector<double> rates;
  double peak = 0.0, game = 0.0;
  bool won = true, ok = true;
  for (auto _ : state) {
    for (int i = 0; i < kProgramRuns; ++i) {
      const ProgramRun run = RunProgram(path, i);
      if (!run.ok) {
        ok = false;
        break;
      }
      rates.push_back(run.gameSeconds / run.wallSeconds);
      peak = std::max(peak, run.peakMegabytes);
      game = run.gameSeconds;
      won = won && run.won;
    }
  }
  if (!ok || rates.empty()) {
    state.SkipWithError("the program did not run to a summary line");
    return;
  }
  std::sort(rates.begin(), rates.end());
  int opened = 0;
  bool inWon = false;
  const auto [inGame, inWall] = PlayInProcess(ReadLevelFile(path), &opened, &inWon);
  const double median = rates[rates.size() / 2];
  state.counters["game_s_per_wall_s"] = median;
  state.counters["best_game_s_per_wall_s"] = rates.back();
  state.counters["peak_MB"] = peak;
  state.counters["game_s"] = game;
  state.counters["won"] = won ? 1 : 0;
  state.counters["in_process_game_s_per_wall_s"] = inWall > 0.0 ? inGame / inWall : 0.0;
  state.counters["program_over_in_process"] = inWall > 0.0 && inGame > 0.0 ? median / (inGame / inWall) : 0.0;
  state.SetLabel(fs::path(path).filename().string());
}
BENCHMARK_CAPTURE(BM_ProgramAutoplay, demo, "demo.json")->Unit(benchmark::kSecond)->Iterations(1);

// The scene alone, in this process (for profiling the frame without the program around it).
void BM_InProcessAutoplay(benchmark::State& state, const char* levelName) {
  Setup();
  const LevelFile level = ReadLevelFile(LevelPath(levelName));
  double game = 0.0, wall = 0.0;
  int opened = 0;
  bool won = false;
  for (auto _ : state) {
    const auto [g, w] = PlayInProcess(level, &opened, &won);
    game += g;
    wall += w;
  }
  state.counters["game_s_per_wall_s"] = wall > 0.0 ? game / wall : 0.0;
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["tiles_opened"] = opened;
  state.counters["won"] = won ? 1 : 0;
  state.SetLabel(fs::path(LevelPath(levelName)).filename().string());
}
BENCHMARK_CAPTURE(BM_InProcessAutoplay, first, "first.json")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_InProcessAutoplay, demo, "demo.json")->Unit(benchmark::kSecond)->Iterations(1);

// The step probe's ray ahead on the demo planet, as walking units cast it (just over a tile's top,
// along it, a tenth of a unit long): through the physics world (the previous path) and answered
// from the still tiles' shapes first (falling back to the world when they cannot vouch).
class ProbeRays {
 public:
  ProbeRays() {
    Setup();
    engine::SetPrefs(store_.get());
    Hexsphere::planetInstances.clear();
    scene_ = std::make_unique<engine::Scene>("demo");
    BuildLevel(*scene_, ReadLevelFile(LevelPath("demo.json")));
    scene_->Frame(kFrame);
    mask_ = tileprobe::TilesMask();
    const Hexsphere* planet = scene_->FindFirst<Hexsphere>();
    const glm::vec3 centre = planet->GetTransform().Position();
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const auto& tile : planet->tiles) {
      for (int k = 0; k < 8; ++k) {
        const glm::vec3 top = tile->FaceCenter();
        const glm::vec3 up = glm::normalize(top - centre);
        glm::vec3 side(unit(random), unit(random), unit(random));
        side -= up * glm::dot(side, up);
        if (glm::length(side) < 1e-3f) continue;
        const glm::vec3 along = glm::normalize(side);
        rays_.push_back({top + side * 2.0f + up * 0.02f, along});
      }
    }
  }
  ~ProbeRays() {
    scene_.reset();
    engine::SetPrefs(nullptr);
  }
  struct Ray {
    glm::vec3 origin, direction;
  };
  engine::Scene& Scene() { return *scene_; }
  const std::vector<Ray>& Rays() const { return rays_; }
  std::uint32_t Mask() const { return mask_; }
  /// Kept between rounds, as the scene keeps it between steps.
  tileprobe::StillGround& Ground() { return ground_; }

 private:
  tileprobe::StillGround ground_;
  std::unique_ptr<engine::SettingsStore> store_ = engine::SettingsStore::OpenInMemory();
  std::unique_ptr<engine::Scene> scene_;
  std::vector<Ray> rays_;
  std::uint32_t mask_ = 0;
};

double ProbeSeconds(ProbeRays& fixture, bool stillFirst, int rounds, double* answered) {
  engine::Scene& scene = fixture.Scene();
  engine::PhysicsWorld& world = scene.Physics();
  tileprobe::StillGround& ground = fixture.Ground();
  const std::uint64_t asked = ground.Asked(), answeredBefore = ground.Answered();
  int hits = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (const ProbeRays::Ray& ray : fixture.Rays()) {
      if (world.SyncPendingOn(fixture.Mask())) world.SyncTransforms();
      if (stillFirst &&
          ground.SurelyMisses(scene, world.StaticVersion(fixture.Mask()), ray.origin, ray.direction, 0.1f, fixture.Mask()))
        continue;
      hits += tileprobe::Cast(ray.origin, ray.direction, 0.1f, fixture.Mask()) ? 1 : 0;
    }
  benchmark::DoNotOptimize(hits);
  if (answered && ground.Asked() > asked)
    *answered = static_cast<double>(ground.Answered() - answeredBefore) / static_cast<double>(ground.Asked() - asked);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StepProbeAhead(benchmark::State& state) {
  ProbeRays fixture;
  const bool stillFirst = state.range(0) != 0;
  double answered = 0.0;
  for (auto _ : state) ProbeSeconds(fixture, stillFirst, 1, &answered);
  // The ratio against the world's ray for the same rays, measured here side by side.
  const double world = ProbeSeconds(fixture, false, 20, nullptr);
  const double mine = ProbeSeconds(fixture, stillFirst, 20, nullptr);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fixture.Rays().size()));
  state.counters["rays"] = static_cast<double>(fixture.Rays().size());
  if (stillFirst) state.counters["answered_share"] = answered;
  state.counters["world_ray_over_this"] = mine > 0.0 ? world / mine : 0.0;
  state.SetLabel(stillFirst ? "still tiles first" : "world ray (previous path)");
}
BENCHMARK(BM_StepProbeAhead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
