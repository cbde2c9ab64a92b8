// One physics frame of units walking a built planet: per-unit step rays, turning, body moves and
// the physics step with tile colliders.
#include <benchmark/benchmark.h>

#include <memory>

#include <glm/geometric.hpp>

#include "core/Constants.h"
#include "engine/anim/Animator.h"
#include "engine/controls/Joystick.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/BodyPos.h"
#include "player/PlanetGrav.h"
#include "player/UnitClips.h"
#include "player/UnitMovementAsTransformVelocity.h"

namespace {

void BM_UnitsWalkingAPlanet(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  engine::Scene scene;
  Hexsphere::planetInstances.clear();
  engine::Joystick* stick = nullptr;
  scene.Build([&] {
    engine::SceneObject* holder = scene.CreateObject("Planet");
    holder->SetTag(Constants::Tags::PLANET);
    holder->AddComponent<PlanetGrav>();
    auto* planet = holder->AddComponent<Hexsphere>();
    planet->detailLevel = 4;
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
  for (auto _ : state) scene.Frame(0.02f);
  state.SetItemsProcessed(state.iterations() * units);
}

}  // namespace

BENCHMARK(BM_UnitsWalkingAPlanet)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
