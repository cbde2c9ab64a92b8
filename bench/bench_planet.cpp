// Planet building and path search at the finest detail level (10,242 tiles).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "engine/scene/Scene.h"
#include "planet/Geometry.h"
#include "planet/Hexsphere.h"
#include "planet/NavigationManager.h"
#include "planet/Tile.h"
#include "planet/TileLayout.h"

namespace {

// Subdivision, projection onto the sphere and the dual with its neighbour lists.
void BM_GeometryLevel5(benchmark::State& state) {
  std::vector<glm::vec3> vectors;
  std::vector<int> indices;
  TileLayout layout;
  for (auto _ : state) {
    vectors.clear();
    indices.clear();
    Geometry::Icosahedron(vectors, indices);
    for (int i = 0; i < 5; ++i) Geometry::Subdivide(vectors, indices, true);
    for (glm::vec3& v : vectors) v /= std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    layout.Build(vectors, indices);
    benchmark::DoNotOptimize(layout.Count());
  }
  state.counters["tiles"] = layout.Count();
}
BENCHMARK(BM_GeometryLevel5)->Unit(benchmark::kMillisecond);

// One object, mesh and renderer per tile, no colliders.
void BM_BuildLevel5(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<engine::Scene>("Bench");
    auto* planet = scene->CreateObject("Planet")->AddComponent<Hexsphere>();
    planet->detailLevel = 5;
    planet->GroupMaterials.push_back(std::make_shared<engine::Material>("ground"));
    state.ResumeTiming();
    planet->BuildPlanet();
    benchmark::DoNotOptimize(planet->TileCount);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildLevel5)->Unit(benchmark::kMillisecond);

// Between two random tiles; reports the median of the single searches as well.
void BM_FindPathLevel5(benchmark::State& state) {
  engine::Scene scene("Bench");
  auto* planet = scene.CreateObject("Planet")->AddComponent<Hexsphere>();
  auto* nav = scene.CreateObject("Nav")->AddComponent<NavigationManager>();
  planet->detailLevel = 5;
  planet->navManager = nav;
  planet->BuildPlanet();
  std::mt19937 rng(42);
  const bool obstacles = state.range(0) != 0;
  for (auto& t : planet->tiles) {
    t->pathCost = obstacles ? static_cast<int>(rng() % 4) + 1 : 1;
    t->navigable = !obstacles || rng() % 6 != 0;
  }
  std::vector<double> micros;
  TilePath path;
  for (auto _ : state) {
    Tile* a = planet->tiles[rng() % planet->tiles.size()].Get();
    Tile* b = planet->tiles[rng() % planet->tiles.size()].Get();
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(nav->findPath(a, b, path));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
  }
  std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
}
BENCHMARK(BM_FindPathLevel5)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
