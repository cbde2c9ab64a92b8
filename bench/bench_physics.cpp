// One physics step of a small planet: a capsule and 64 dynamic bodies pulled onto a 20-unit
// sphere mesh, every body under a central force each step (so none of them sleeps).
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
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

void BuildPlanet(Scene& scene, int bodies) {
  SceneObject* planet = scene.CreateObject("Planet");
  planet->AddComponent<MeshCollider>()->SetMesh(Icosphere(20.0f, 4));  // 5,120 triangles

  SceneObject* unit = scene.CreateObject("Unit");
  unit->GetTransform().SetPosition({0, 20.5f, 0});
  auto* capsule = unit->AddComponent<CapsuleCollider>();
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
    if (i % 2)
      o->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.5f));
    else
      o->AddComponent<SphereCollider>()->SetRadius(0.3f);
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

/// The worst case: every body kept awake, each against the mesh every step.
void BM_PhysicsStepAllAwake(benchmark::State& state) {
  Scene scene("Bench");
  BuildPlanet(scene, static_cast<int>(state.range(0)));
  std::vector<Rigidbody*> bodies = scene.FindAll<Rigidbody>();
  for (auto _ : state) {
    for (Rigidbody* b : bodies) b->WakeUp();
    scene.Frame(Time::kFixedStep);
  }
}
BENCHMARK(BM_PhysicsStepAllAwake)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
