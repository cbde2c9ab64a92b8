// Settings-store writes: a whole save's worth of keys in one durable transaction.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/storage/SettingsStore.h"

namespace {

std::filesystem::path FreshDatabasePath() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bench_store_XXXXXX").string();
  char* dir = mkdtemp(pattern.data());
  if (!dir) std::abort();
  return std::filesystem::path(dir) / "prefs.sqlite3";
}

// 1,000 upserts of record-sized texts, committed once (synchronous=FULL), as a save does.
void BM_ThousandWritesInOneTransaction(benchmark::State& state) {
  const std::filesystem::path path = FreshDatabasePath();
  auto store = engine::SettingsStore::Open(path.string());
  const std::string record(20, 'x');
  int round = 0;
  for (auto _ : state) {
    ++round;
    engine::StoreTransaction transaction(*store);
    for (int i = 0; i < 1000; ++i) store->SetString("Key_" + std::to_string(i), record + std::to_string(round));
    if (!transaction.Commit()) state.SkipWithError("commit failed");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  store.reset();
  std::filesystem::remove_all(path.parent_path());
}

// One durable write on its own: what a single stored value costs when it changes.
void BM_SingleDurableWrite(benchmark::State& state) {
  const std::filesystem::path path = FreshDatabasePath();
  auto store = engine::SettingsStore::Open(path.string());
  int i = 0;
  for (auto _ : state) store->SetInt("Counter", ++i);
  store.reset();
  std::filesystem::remove_all(path.parent_path());
}

}  // namespace

BENCHMARK(BM_ThousandWritesInOneTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleDurableWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
