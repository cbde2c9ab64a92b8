// Small scenes for the physics tests: shapes, a trigger recorder, an icosphere mesh and stepping.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/visual/Mesh.h"

namespace physics_test {

using namespace engine;

/// Records "enter <other>" / "exit <other>" and runs optional handlers.
class TriggerLog : public Component {
 public:
  std::vector<std::string> events;
  // Left empty, a handler is skipped; calling an empty std::function would throw.
  std::function<void(Collider&)> onEnter;
  std::function<void(Collider&)> onExit;

 protected:
  void OnTriggerEnter(Collider& other) override {
    // Recorded before the handler runs, so the name is read before the handler can change anything
    // and the handler finds its own event in the list.
    events.push_back("enter " + other.Name());
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider& other) override {
    events.push_back("exit " + other.Name());
    if (onExit) onExit(other);
  }
};

/// A force toward a centre every physics step, as a planet's pull.
class CentralPull : public Component {
 public:
  glm::vec3 centre{0.0f};
  float strength = 20.0f;

 protected:
  void OnPhysicsStep() override {
    // Needs a Rigidbody on the same object, as the pointer is used unchecked. The body must not
    // sit exactly on the centre, where the zero vector cannot be normalised.
    auto* body = GetComponent<Rigidbody>();
    const glm::vec3 toCentre = glm::normalize(centre - body->Position());
    // Scaling by the mass makes `strength` an acceleration: a body of mass 3 gets a force of 60
    // and falls like one of mass 1.
    body->AddForce(toCentre * strength * body->Mass());
  }
};

/// An icosahedron subdivided `levels` times with its corners on a sphere of `radius`.
inline std::shared_ptr<Mesh> Icosphere(float radius, int levels) {
  // The golden ratio: with it the 12 corners form 20 equilateral triangles.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<int> f = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                        3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
  // Each level splits every triangle into four, so 20 faces become 80, then 320.
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<int, int>, int> mids;
    auto mid = [&](int a, int b) {
      // Two triangles share an edge but name its ends in opposite order. Sorting the pair lets
      // both find the same midpoint, so neighbours share a corner instead of each adding a copy.
      auto key = std::minmax(a, b);
      if (auto it = mids.find(key); it != mids.end()) return it->second;
      v.push_back((v[static_cast<std::size_t>(a)] + v[static_cast<std::size_t>(b)]) * 0.5f);
      return mids[key] = static_cast<int>(v.size()) - 1;
    };
    std::vector<int> next;
    for (std::size_t i = 0; i < f.size(); i += 3) {
      const int a = f[i], b = f[i + 1], c = f[i + 2];
      const int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
      // Three corner triangles and the middle one, all wound the same way round as their parent.
      next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    f = std::move(next);
  }
  auto mesh = std::make_shared<Mesh>();
  // Midpoints lie inside the sphere until this pushes every corner out to `radius`.
  for (auto& p : v) mesh->vertices.push_back(glm::normalize(p) * radius);
  mesh->triangles = f;
  return mesh;
}

/// A square of two triangles in the xz plane, centred on the origin.
inline std::shared_ptr<Mesh> FlatSquare(float half) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
  // Both triangles are wound so that the cross product of their edges points to +y.
  mesh->triangles = {0, 2, 1, 0, 3, 2};
  return mesh;
}

class PhysicsFixture : public ::testing::Test {
 protected:
  // Layers is state shared between tests, so it is reset on both sides. The scene, a member, is
  // built before SetUp and destroyed after TearDown.
  void SetUp() override { Layers::Reset(); }
  void TearDown() override { Layers::Reset(); }

  SceneObject* Make(const std::string& name, const glm::vec3& position, Transform* parent = nullptr) {
    SceneObject* o = scene.CreateObject(name, parent);
    o->GetTransform().SetPosition(position);
    return o;
  }
  BoxCollider* Box(SceneObject* o, const glm::vec3& size, bool trigger = false) {
    auto* c = o->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetTrigger(trigger);
    return c;
  }
  SphereCollider* Sphere(SceneObject* o, float radius, bool trigger = false) {
    auto* c = o->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    c->SetTrigger(trigger);
    return c;
  }
  Rigidbody* Body(SceneObject* o, bool gravity = true) {
    auto* b = o->AddComponent<Rigidbody>();
    b->SetUseGravity(gravity);
    return b;
  }
  void Steps(int n) {
    // Each frame advances by one fixed step, so `n` frames cover the time of `n` physics steps.
    for (int i = 0; i < n; ++i) scene.Frame(Time::kFixedStep);
  }

  Scene scene{"Physics"};
};

}  // namespace physics_test
