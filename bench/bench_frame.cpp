// One headless frame of a large scene: 10,000 objects with three components each, every object
// running a routine and a tween.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/scene/Scene.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tweens.h"

namespace {

class Spinner : public engine::Component {
 public:
  float angle = 0.0f;

 protected:
  void OnFrame() override { angle += 1.0f; }
};

// Moves its object after each frame's main step, so the measured frame includes a changed
// transform for every object.
class Drifter : public engine::Component {
 protected:
  void OnAfterFrame() override {
    auto& t = GetTransform();
    t.SetLocalPosition(t.LocalPosition() + glm::vec3(0.0f, 0.0f, 0.001f));
  }
};

class Pulser : public engine::Component {
 public:
  int beats = 0;

 protected:
  // Both pieces of work begin here, in the untimed first frame. The tween lasts 1000 seconds, or
  // 60,000 frames at 1/60 s, so it is still running while frames are timed.
  void OnStart() override {
    StartRoutine(Beat());
    engine::tweens::ScaleTo(GetTransform(), glm::vec3(2.0f), 1000.0f);
  }

 private:
  // Never finishes: it suspends until the next frame, adds one beat and suspends again, which
  // gives the scheduler one resume per object per frame.
  engine::Routine Beat() {
    for (;;) {
      co_await engine::NextFrame();
      ++beats;
    }
  }
};

void BM_HeadlessFrame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  engine::Scene scene("bench");
  scene.Build([&] {
    for (int i = 0; i < objects; ++i) {
      engine::SceneObject* o = scene.CreateObject("o");
      o->AddComponent<Spinner>();
      o->AddComponent<Drifter>();
      o->AddComponent<Pulser>();
    }
  });
  scene.Frame(1.0f / 60.0f);  // starts
  for (auto _ : state) scene.Frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * objects);
}

class Sleeper : public engine::Component {
 protected:
  void OnStart() override { StartRoutine(Nap()); }

 private:
  // Wakes once per 1000 seconds of scene time, about every 60,000 frames, and goes straight back
  // to waiting.
  engine::Routine Nap() {
    for (;;) co_await engine::Wait(1000.0);
  }
};

// A frame in which none of the routines is due: what the scheduler costs just to look at them.
void BM_SleepingRoutines(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  engine::Scene scene("bench");
  scene.Build([&] {
    for (int i = 0; i < objects; ++i) scene.CreateObject("o")->AddComponent<Sleeper>();
  });
  // Starts the routines and brings them to their first wait outside the timing, so the loop sees
  // them already asleep.
  scene.Frame(1.0f / 60.0f);
  for (auto _ : state) scene.Frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * objects);
}

}  // namespace

BENCHMARK(BM_HeadlessFrame)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SleepingRoutines)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
