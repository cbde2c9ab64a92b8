// New planets: how long generation alone takes per size, and how long a planet takes until it is
// ready (generated, written and won by the built-in player in the check). Goal: a medium planet
// ready in under 2 s.
#include <benchmark/benchmark.h>

#include "BenchInstallDir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/GenerateCommand.h"
#include "app/InstallDir.h"
#include "app/LevelWriter.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"

namespace {

GenerateOptions Options(const benchmark::State& state, std::uint32_t seed) {
  GenerateOptions options;
  options.seed = seed;
  options.size = static_cast<PlanetSize>(state.range(0));
  options.detail = static_cast<int>(state.range(1));
  return options;
}

void BM_Generate(benchmark::State& state) {
  std::uint32_t seed = 1;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto level = GenerateLevel(Options(state, seed++), 0);
    if (level) bytes = WriteLevelText(*level).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["file_kB"] = static_cast<double>(bytes) / 1024.0;
  state.SetLabel(PlanetSizeName(static_cast<PlanetSize>(state.range(0))));
}

/// Seeds 1..N in turn, each generated and checked until one sub-seed passes.
void BM_ReadyPlanet(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  engine::Assets::SetRoot(BenchInstallDir() + "/assets");
  std::uint32_t seed = 1;
  double game = 0.0, slowest = 0.0;
  int tries = 0, planets = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto planet = GenerateCheckedPlanet(Options(state, seed++), {}, [](const LevelFile& level, const auto&) {
      return CheckLevel(level, [](const std::string&) {});
    });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    slowest = std::max(slowest, wall);
    if (planet) {
      game += planet->check.gameSeconds;
      tries += planet->subSeed + 1;
      ++planets;
    }
  }
  state.counters["slowest_s"] = slowest;
  state.counters["game_s"] = planets ? game / planets : 0.0;
  state.counters["checks_per_planet"] = planets ? static_cast<double>(tries) / planets : 0.0;
  state.SetLabel(PlanetSizeName(static_cast<PlanetSize>(state.range(0))));
}

}  // namespace

BENCHMARK(BM_Generate)->ArgsProduct({{0, 1, 2}, {2, 3, 4}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadyPlanet)->ArgsProduct({{0, 1, 2}, {2}})->Unit(benchmark::kSecond)->Iterations(5);
BENCHMARK(BM_ReadyPlanet)->ArgsProduct({{1}, {3, 4}})->Unit(benchmark::kSecond)->Iterations(2);

BENCHMARK_MAIN();
