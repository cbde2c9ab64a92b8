// Reading stored records that are large or damaged: the time grows in step with the item count,
// and a text beyond the size a save may hold is refused at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/HexOpeningConditionState.h"
#include "core/JsonHelper.h"
#include "core/NpcState.h"
#include "core/StoredDamage.h"
#include "engine/log/Log.h"
#include "engine/storage/SettingsStore.h"

namespace {

std::string ManyConditions(std::size_t n, bool damaged) {
  std::string text = R"({"Items":[{"id":"Tile_1","tilesForOpening":[{"conditions":[)";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) text += ',';
    text += damaged ? R"({"resourceType":42,"targetValue":"x","actuallyValue":-1})"
                    : R"({"resourceType":0,"targetValue":5,"actuallyValue":1})";
  }
  return text + "]}]}]}";
}

std::string ManyIds(std::size_t n) {
  std::string text = R"({"Items":[)";
  for (std::size_t i = 0; i < n; ++i) text += (i ? ",\"Tile_" : "\"Tile_") + std::to_string(i) + "\"";
  return text + "]}";
}

// One holder record with N conditions in one candidate; every member damaged or none.
void BM_HolderConditions(benchmark::State& state) {
  const std::string text = ManyConditions(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    std::vector<std::string> problems;
    auto records = JsonHelper::FromJson<HexOpeningConditionState>(text, &problems);
    benchmark::DoNotOptimize(records);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes"] = static_cast<double>(text.size());
}

// N opened-tile ids with a duplicate member at the end.
void BM_OpenedTileIds(benchmark::State& state) {
  const std::string text = ManyIds(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string> problems;
    auto ids = JsonHelper::FromJson<std::string>(text, &problems);
    benchmark::DoNotOptimize(ids);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 10^6 conditions under one key: the read refuses the text by its size, with the one line.
void BM_MillionItemsRefused(benchmark::State& state) {
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  engine::Log::ClearSinks();
  const std::string text = ManyConditions(1000000, false);
  store->SetString("k", text);
  for (auto _ : state) {
    StoredDamage::Forget();
    benchmark::DoNotOptimize(StoredDamage::ReadText("k", "{}"));
  }
  engine::SetPrefs(nullptr);
}

}  // namespace

BENCHMARK(BM_HolderConditions)
    ->ArgsProduct({{1000, 4000, 16000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenedTileIds)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionItemsRefused)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
