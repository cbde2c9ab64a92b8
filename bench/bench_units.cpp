// One physics frame of units walking a built planet: per-unit step rays, turning, body moves and
// the physics step with tile colliders.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "core/Constants.h"
#include "engine/anim/Animator.h"
#include "engine/controls/Joystick.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/BodyPos.h"
#include "player/PlanetGrav.h"
#include "player/UnitClips.h"
#include "player/UnitMovementAsTransformVelocity.h"

namespace {

/// Builds `units` walking units spread over a planet of this detail level (4: 2,562 tiles, 5: 10,242).
void BuildWalkers(engine::Scene& scene, int units, int detail) {
  Hexsphere::planetInstances.clear();
  engine::Joystick* stick = nullptr;
  scene.Build([&] {
    engine::SceneObject* holder = scene.CreateObject("Planet");
    holder->SetTag(Constants::Tags::PLANET);
    holder->AddComponent<PlanetGrav>();
    auto* planet = holder->AddComponent<Hexsphere>();
    planet->detailLevel = detail;
    planet->GenerateTileColliders = true;
    planet->setWorldScale(20.0f);
    planet->BuildPlanet();
    stick = scene.CreateObject("Joystick")->AddComponent<engine::Joystick>();
    const std::size_t stride = planet->tiles.size() / static_cast<std::size_t>(units);
    for (int i = 0; i < units; ++i) {
      Tile* tile = planet->tiles[static_cast<std::size_t>(i) * stride].Get();
      const glm::vec3 up = glm::normalize(tile->FaceCenter());
      engine::SceneObject* unit = scene.CreateObject("Unit");
      unit->GetTransform().SetPositionAndRotation(tile->FaceCenter() + up, engine::math::FromToRotation({0, 1, 0}, up));
      auto* rb = unit->AddComponent<engine::Rigidbody>();
      auto* capsule = unit->AddComponent<engine::CapsuleCollider>();
      capsule->SetRadius(0.08f);
      capsule->SetHeight(2.0f);
      unit->AddComponent<BodyPos>();
      engine::SceneObject* model = scene.CreateObject("Model", &unit->GetTransform());
      auto* animator = model->AddComponent<engine::Animator>();
      animator->SetController(UnitClips::Controller());
      auto* move = unit->AddComponent<UnitMovementAsTransformVelocity>();
      move->rb = rb;
      move->body = model;
      move->animator = animator;
      move->planetScale = 20.0f;
    }
  });
  stick->SetAxes(0.6f, 0.8f);
  for (int i = 0; i < 50; ++i) scene.Frame(0.02f);  // settled and walking
}

/// Milliseconds per frame over `frames` frames.
double TimeFrames(engine::Scene& scene, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) scene.Frame(0.02f);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

/// `unskipped_over_skipped`: the same frames with the physics testing every pair, even pairs of a
/// unit and a tile proven apart, against the frames as shipped.
void BM_UnitsWalkingAPlanet(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  engine::Scene scene;
  BuildWalkers(scene, units, 4);
  for (auto _ : state) scene.Frame(0.02f);
  state.SetItemsProcessed(state.iterations() * units);
  const double skipped = TimeFrames(scene, 100);
  scene.Physics().SetSkipApartPairs(false);
  const double unskipped = TimeFrames(scene, 100);
  scene.Physics().SetSkipApartPairs(true);
  state.counters["unskipped_over_skipped"] = unskipped / skipped;
}

// The goal's case: 256 units on a 10,242-tile planet, one frame of physics and movement each. The
// tiles collide as solid prisms; `triangle_ms` is the same frame with every tile's triangles, the
// way tiles collided before, and `triangles_over_prisms` their ratio.
void BM_UnitsOnALargePlanet(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  engine::Scene scene;
  BuildWalkers(scene, units, 5);
  std::vector<std::pair<engine::MeshCollider*, std::vector<glm::vec3>>> hulls;
  for (engine::MeshCollider* c : scene.FindAll<engine::MeshCollider>()) hulls.emplace_back(c, c->SolidHull());
  for (auto& [c, points] : hulls) c->SetSolidHull({});
  TimeFrames(scene, 10);
  const double triangles = TimeFrames(scene, 50);
  for (auto& [c, points] : hulls) c->SetSolidHull(points);
  TimeFrames(scene, 10);
  for (auto _ : state) scene.Frame(0.02f);
  const double prisms = TimeFrames(scene, 50);
  state.counters["triangle_ms"] = triangles;
  state.counters["triangles_over_prisms"] = triangles / prisms;
  state.counters["tiles"] = static_cast<double>(hulls.size());
  state.SetItemsProcessed(state.iterations() * units);
}

}  // namespace

BENCHMARK(BM_UnitsWalkingAPlanet)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnitsOnALargePlanet)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
