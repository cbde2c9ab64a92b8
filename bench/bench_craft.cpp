// Frame cost of many craft stations working at once.
#include <benchmark/benchmark.h>

#include <memory>

#include "crafting/ResourceCraftStation.h"
#include "engine/scene/Scene.h"

// Every station is created and loaded with work before the timing loop, so the loop measures only
// frames in which stations craft.
static void BM_RunningStationsFrame(benchmark::State& state) {
  engine::Scene scene("Bench");
  auto config = std::make_shared<ResourceCraftStationConfig>(
      std::vector<Pair<ResourceType, int>>{{ResourceType::Wood, 1}},
      std::vector<Pair<ResourceType, int>>{{ResourceType::Plank, 1}}, 1.0f);
  const auto count = static_cast<int>(state.range(0));
  std::vector<ResourceCraftStation*> stations;
  scene.Build([&] {
    for (int i = 0; i < count; ++i) stations.push_back(scene.CreateObject("Station")->AddComponent<ResourceCraftStation>());
  });
  for (auto* s : stations) {
    s->Init(config);
    // The recipe takes one Wood and each station gets a million, so the input does not run dry
    // during the timing loop.
    s->AddToWork({{ResourceType::Wood, 1000000}});
  }
  for (auto _ : state) scene.Frame(1.0f / 60.0f);
  // Counts one item per station per frame, so the runs with 10 and 100 stations compare by cost
  // per station.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RunningStationsFrame)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
