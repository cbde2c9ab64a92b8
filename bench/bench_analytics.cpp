// Cost of one analytics event end to end: the dispatch log line, both SDK senders and the two
// outbox lines appended to a file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "analytics/AnalyticsSenderService.h"
#include "engine/scene/Scene.h"
#include "engine/services/AnalyticsOutbox.h"
#include "engine/storage/SettingsStore.h"

namespace {

void BM_SendProgressEvent(benchmark::State& state) {
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  const auto path = std::filesystem::temp_directory_path() / ("bench-analytics-" + std::to_string(::getpid()) + ".jsonl");
  engine::AnalyticsOutbox::SetPath(path.string());
  {
    engine::Scene scene("Level_1");
    auto* service = scene.CreateObject("Analytics")->AddComponent<AnalyticsSenderService>();
    const AnalyticsPayload payload{{"place_name", "Level_1"}, {"level", "4"}, {"time", "12"}};
    for (auto _ : state) service->Send("progress", payload);
  }
  state.SetItemsProcessed(state.iterations());
  engine::AnalyticsOutbox::SetPath({});
  std::filesystem::remove(path);
  engine::SetPrefs(nullptr);
}
BENCHMARK(BM_SendProgressEvent);

}  // namespace

BENCHMARK_MAIN();
