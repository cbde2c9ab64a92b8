// Settings-store writes: a whole save's worth of keys in one durable transaction. Reads of a
// start: an existing store opened and the keys a start looks up read, each when asked (/0) or all
// read ahead at the open (/1, as the game does); and a stored value's read by copy and by peek.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"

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

// What a played game's store holds (sizes as the demo's save), and the keys a start reads: those
// and settings that were never written.
const char* const kStored[] = {"Settings.analyticsInstallId", "AnalyticsTimerService.firstRunDate",
                               "AnalyticsTimerService.numSessions", "allHexOpeningConditiondemo", "openedTilesdemo",
                               "resource_machinesdemo", "weapon_machinesdemo", "npcsdemo", "player",
                               "AnalyticsTimerService.totalTime", "AnalyticsTimerService.lastSessionTimeStorage"};
const char* const kNeverWritten[] = {"Settings.masterVolume", "Settings.effectsVolume", "Settings.muted",
                                     "Settings.fullscreen", "Settings.windowWidth", "Settings.windowHeight",
                                     "Settings.interfaceScale", "Settings.goalHints", "Settings.fpsCounter",
                                     "Settings.analyticsEndpoint", "Settings.analyticsConsent",
                                     "Settings.analyticsOutboxMaxBytes", "TutorialAnalytics.step", "SHOW_RATE"};

void BM_OpenExistingStoreAndReadTheStartKeys(benchmark::State& state) {
  const bool readAhead = state.range(0) == 1;
  const std::filesystem::path path = FreshDatabasePath();
  {
    auto store = engine::SettingsStore::Open(path.string());
    engine::StoreTransaction transaction(*store);
    for (const char* key : kStored) store->SetString(key, std::string(std::string(key).size() * 10, 'x'));
    transaction.Commit();
  }
  std::size_t found = 0;
  for (auto _ : state) {
    auto store = engine::SqliteSettingsStore::OpenFileMadeOnFirstWrite(path.string());
    if (readAhead) store->ReadAhead(256 * 1024);
    for (const char* key : kStored) found += store->Find(key).has_value();
    for (const char* key : kNeverWritten) found += store->Find(key).has_value();
  }
  benchmark::DoNotOptimize(found);
  std::filesystem::remove_all(path.parent_path());
}

// A stored value's read every frame: the entry copied (/0) or looked at where it is kept (/1).
void BM_StoredValueRead(benchmark::State& state) {
  const bool peek = state.range(0) == 1;
  const std::filesystem::path path = FreshDatabasePath();
  auto store = engine::SettingsStore::Open(path.string());
  store->SetInt("AnalyticsTimerService.lastReportedMinutes", 12);
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (peek)
      bytes += store->Peek("AnalyticsTimerService.lastReportedMinutes")->value.size();
    else
      bytes += store->Find("AnalyticsTimerService.lastReportedMinutes")->value.size();
  }
  benchmark::DoNotOptimize(bytes);
  store.reset();
  std::filesystem::remove_all(path.parent_path());
}

}  // namespace

BENCHMARK(BM_OpenExistingStoreAndReadTheStartKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoredValueRead)->Arg(0)->Arg(1);
BENCHMARK(BM_ThousandWritesInOneTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleDurableWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
