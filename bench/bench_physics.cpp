// One physics step of a small planet: a capsule and 64 dynamic bodies pulled onto a 20-unit
// sphere mesh, every body under a central force each step (so none of them sleeps); and the demo
// level played whole, against the earlier paths of the physics world (ratios in the counters).
#include <benchmark/benchmark.h>

#include "BenchInstallDir.h"

#include <cmath>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ProcessCpu.h"
#include "app/InstallDir.h"
#include "app/LevelLoader.h"
#include "app/autoplay/AutoPlayer.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/visual/Mesh.h"

namespace {

using namespace engine;

class Pull : public Component {
 protected:
  void OnPhysicsStep() override {
    auto* body = GetComponent<Rigidbody>();
    body->AddForce(-glm::normalize(body->Position()) * 20.0f * body->Mass());
  }
};

std::shared_ptr<Mesh> Icosphere(float radius, int levels) {
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<int> f = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                        3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<int, int>, int> mids;
    auto mid = [&](int a, int b) {
      auto key = std::minmax(a, b);
      if (auto it = mids.find(key); it != mids.end()) return it->second;
      v.push_back((v[static_cast<std::size_t>(a)] + v[static_cast<std::size_t>(b)]) * 0.5f);
      return mids[key] = static_cast<int>(v.size()) - 1;
    };
    std::vector<int> next;
    for (std::size_t i = 0; i < f.size(); i += 3) {
      const int a = f[i], b = f[i + 1], c = f[i + 2];
      const int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
      next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    f = std::move(next);
  }
  auto mesh = std::make_shared<Mesh>();
  for (auto& p : v) mesh->vertices.push_back(glm::normalize(p) * radius);
  mesh->triangles = f;
  return mesh;
}

/// Where a body's collider goes: on its own object, or (`throughCompound`) on a child turned a
/// thousandth of a radian, which keeps the shape inside a compound as every body had it before.
SceneObject* ShapeHolder(Scene& scene, SceneObject* body, bool throughCompound) {
  if (!throughCompound) return body;
  SceneObject* holder = scene.CreateObject("Shape", &body->GetTransform());
  holder->GetTransform().SetLocalRotation(glm::angleAxis(0.001f, glm::vec3(0, 1, 0)));
  return holder;
}

void BuildPlanet(Scene& scene, int bodies, bool throughCompound = false) {
  SceneObject* planet = scene.CreateObject("Planet");
  planet->AddComponent<MeshCollider>()->SetMesh(Icosphere(20.0f, 4));  // 5,120 triangles

  SceneObject* unit = scene.CreateObject("Unit");
  unit->GetTransform().SetPosition({0, 20.5f, 0});
  auto* capsule = ShapeHolder(scene, unit, throughCompound)->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.3f);
  capsule->SetHeight(1.2f);
  capsule->SetCenter({0, 0.6f, 0});
  auto* body = unit->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  body->SetFreezeRotation(true);
  unit->AddComponent<Pull>();

  // Spread over the sphere on a golden-angle spiral.
  for (int i = 0; i < bodies; ++i) {
    const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(bodies);
    const float r = std::sqrt(1.0f - y * y);
    const float a = 2.39996323f * static_cast<float>(i);
    SceneObject* o = scene.CreateObject("Rock");
    o->GetTransform().SetPosition(glm::vec3(r * std::cos(a), y, r * std::sin(a)) * 21.0f);
    SceneObject* holder = ShapeHolder(scene, o, throughCompound);
    if (i % 2)
      holder->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.5f));
    else
      holder->AddComponent<SphereCollider>()->SetRadius(0.3f);
    o->AddComponent<Rigidbody>()->SetUseGravity(false);
    o->AddComponent<Pull>();
  }
  for (int i = 0; i < 400; ++i) scene.Frame(Time::kFixedStep);  // land and settle
}

/// The usual case: the rocks have settled and sleep; the unit walks along the surface.
void BM_PhysicsStepSettled(benchmark::State& state) {
  Scene scene("Bench");
  BuildPlanet(scene, static_cast<int>(state.range(0)));
  auto* unit = scene.Find("Unit")->GetComponent<Rigidbody>();
  float angle = 0.0f;
  for (auto _ : state) {
    angle += 0.002f;
    unit->MovePosition(glm::vec3(std::sin(angle), std::cos(angle), 0.0f) * 20.2f);
    scene.Frame(Time::kFixedStep);  // exactly one physics step per frame
  }
  int sleeping = 0;
  for (Rigidbody* b : scene.FindAll<Rigidbody>()) sleeping += b->IsSleeping() ? 1 : 0;
  state.counters["sleeping"] = sleeping;
}
BENCHMARK(BM_PhysicsStepSettled)->Arg(64)->Unit(benchmark::kMicrosecond);

/// CPU microseconds per step of every body kept awake, over `steps` steps.
double AwakeStepMicros(Scene& scene, int steps) {
  std::vector<Rigidbody*> bodies = scene.FindAll<Rigidbody>();
  const double start = ProcessCpuSeconds();
  for (int i = 0; i < steps; ++i) {
    for (Rigidbody* b : bodies) b->WakeUp();
    scene.Frame(Time::kFixedStep);
  }
  return (ProcessCpuSeconds() - start) * 1e6 / steps;
}

/// The worst case: every body kept awake, each against the mesh every step. `compound_us` is the
/// same world with every shape inside a compound (bodies of one part had one before they collided
/// as the part itself); `unskipped_us` runs every pair test, even of pairs proven apart.
void BM_PhysicsStepAllAwake(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Scene scene("Bench");
  BuildPlanet(scene, count);
  std::vector<Rigidbody*> bodies = scene.FindAll<Rigidbody>();
  for (auto _ : state) {
    for (Rigidbody* b : bodies) b->WakeUp();
    scene.Frame(Time::kFixedStep);
  }
  const double direct = AwakeStepMicros(scene, 300);
  scene.Physics().SetSkipApartPairs(false);
  const double unskipped = AwakeStepMicros(scene, 300);
  Scene compound("Compound");
  BuildPlanet(compound, count, true);
  const double throughCompound = AwakeStepMicros(compound, 300);
  state.counters["compound_us"] = throughCompound;
  state.counters["compound_over_direct"] = throughCompound / direct;
  state.counters["unskipped_us"] = unskipped;
  state.counters["unskipped_over_skipped"] = unskipped / direct;
}
BENCHMARK(BM_PhysicsStepAllAwake)->Arg(64)->Unit(benchmark::kMicrosecond);

struct DemoRun {
  double cpu = 0.0;   // CPU seconds of the whole run
  double game = 0.0;  // game seconds played
  PhysicsWorld::PairTests pairs;
  long long steps = 0;
};

/// The demo level played by the built-in player until won. `tilesSeen`: triggers test the tiles
/// as they did before the tiles were hidden from them; `skipApart`: pairs proven apart skip their tests;
/// `stillSleep`: units standing still may sleep (off: every moved body kept awake, as before).
DemoRun PlayDemo(const LevelFile& level, bool tilesSeen, bool skipApart, bool stillSleep = true) {
  auto store = SettingsStore::OpenInMemory();
  SetPrefs(store.get());
  Random::Seed(1);
  DemoRun run;
  const double start = ProcessCpuSeconds();
  {
    Scene scene(level.sceneName);
    BuildLevel(scene, level);
    scene.Physics().SetSkipApartPairs(skipApart);
    scene.Physics().SetStillMovesLetSleep(stillSleep);
    AutoPlayer bot(scene);
    bot.SetOutput([](const std::string&) {});
    constexpr float kFrame = 1.0f / 60.0f;
    const int tiles = Layers::NameToLayer("Tiles");
    for (long long frames = 0; frames * static_cast<double>(kFrame) < 600.0 && !bot.Won(); ++frames) {
      if (tilesSeen) Layers::SetSeenByTriggers(tiles, true);  // a no-op once set
      scene.Frame(kFrame);
      run.game += kFrame;
    }
    run.pairs = scene.Physics().PairTestCounts();
    scene.ApplicationQuit();
  }
  run.cpu = ProcessCpuSeconds() - start;
  SetPrefs(nullptr);
  return run;
}

/// The whole demo (the goal's case) as shipped and along the earlier paths, in CPU seconds per
/// game second: `tiles_seen_over_shipped`, `unskipped_over_shipped`, and both at once
/// (`previous_over_shipped`); `kept_awake_over_shipped`: units standing still kept awake.
void BM_DemoPhysicsPaths(benchmark::State& state) {
  Log::SetMinimumLevel(LogLevel::Error);
  Assets::SetRoot(BenchInstallDir() + "/assets");
  const LevelFile level = ReadLevelFile(BenchInstallDir() + "/levels/demo.json");
  // The least of three runs each, interleaved: on a shared machine one run says little.
  const auto least = [](DemoRun& best, const DemoRun& run) {
    if (best.game == 0.0 || run.cpu / run.game < best.cpu / best.game) best = run;
  };
  DemoRun shipped, seen, unskipped, previous, awake;
  for (auto _ : state) least(shipped, PlayDemo(level, false, true));
  for (int round = 0; round < 3; ++round) {
    if (round > 0) least(shipped, PlayDemo(level, false, true));
    least(seen, PlayDemo(level, true, true));
    least(unskipped, PlayDemo(level, false, false));
    least(previous, PlayDemo(level, true, false));
    least(awake, PlayDemo(level, false, true, false));
  }
  const auto perGameSecond = [](const DemoRun& r) { return r.cpu / r.game; };
  state.counters["game_s_per_cpu_s"] = shipped.game / shipped.cpu;
  state.counters["pair_tests"] = static_cast<double>(shipped.pairs.tested);
  state.counters["skipped_share"] = static_cast<double>(shipped.pairs.skipped) / static_cast<double>(shipped.pairs.tested);
  state.counters["tiles_seen_over_shipped"] = perGameSecond(seen) / perGameSecond(shipped);
  state.counters["unskipped_over_shipped"] = perGameSecond(unskipped) / perGameSecond(shipped);
  state.counters["previous_over_shipped"] = perGameSecond(previous) / perGameSecond(shipped);
  state.counters["kept_awake_over_shipped"] = perGameSecond(awake) / perGameSecond(shipped);
  state.counters["previous_pair_tests"] = static_cast<double>(previous.pairs.tested);
}
BENCHMARK(BM_DemoPhysicsPaths)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
