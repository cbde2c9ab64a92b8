// One update of the tween manager with many running tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace {

// Times the tween manager's update by itself. Each benchmark fills a scene with one endless tween
// per object, runs one update outside the timed loop so that starting the tweens is not measured,
// then repeats the update with a fixed 60 Hz step. Items are counted as iterations times tweens,
// so the reported rate is per tween, not per update.
constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no tween ends however many iterations the benchmark runs.
constexpr float kForever = 1e7f;

void BM_PositionTweens(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Scene scene("bench");
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* o = scene.CreateObject("o");
    engine::tweens::MoveTo(o->GetTransform(), glm::vec3(static_cast<float>(i), 1.0f, 2.0f), kForever)
        .SetEase(engine::Ease::OutSine);
  }
  engine::TweenManager& manager = scene.Tweens();
  manager.Update(kFrame, kFrame);  // every tween begins
  // At 1/60 s a step, kForever spans about 600 million updates, so the timed ones all find the
  // tweens still running.
  for (auto _ : state) manager.Update(kFrame, kFrame);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_PathTweens(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Scene scene("bench");
  const std::vector<glm::vec3> path{{1, 3, 0}, {0, 0, 0}, {0.75f, 3, 0}, {4, 0, 0}, {1.5f, 3, 0}, {4, 0.5f, 0}};
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* o = scene.CreateObject("o");
    engine::tweens::PathTo(o->GetTransform(), path, kForever);
  }
  engine::TweenManager& manager = scene.Tweens();
  manager.Update(kFrame, kFrame);
  for (auto _ : state) manager.Update(kFrame, kFrame);
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_PositionTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
