// Pairs proven apart skip the narrowphase without changing a single step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/PhysicsWorld.h"

namespace physics_test {
namespace {

class PhysicsApartPairs : public PhysicsFixture {};

/// A hexagonal prism as the tiles collide: its top face at the origin, `depth` deep.
std::vector<glm::vec3> Prism(float radius, float depth) {
  std::vector<glm::vec3> points;
  for (float y : {0.0f, -depth})
    for (int k = 0; k < 6; ++k) {
      const float a = 1.04719755f * static_cast<float>(k);
      points.emplace_back(radius * std::cos(a), y, radius * std::sin(a));
    }
  return points;
}

struct Played {
  std::vector<std::uint32_t> poses;  // every body's pose after every step, bit for bit
  std::vector<std::string> events;
  PhysicsWorld::PairTests counts;
};

/// Tilted prisms of uneven height, a sunken triangle floor, bodies of every shape thrown onto them
/// with spin, a kinematic paddle sweeping through and a zone over it all.
Played Play(bool skip) {
  Layers::Reset();
  Scene scene("Apart");
  scene.Physics().SetSkipApartPairs(skip);
  for (int i = 0; i < 25; ++i) {
    SceneObject* tile = scene.CreateObject("Tile");
    const float x = static_cast<float>(i % 5) * 1.05f - 2.1f, z = static_cast<float>(i / 5) * 1.05f - 2.1f;
    tile->GetTransform().SetPositionAndRotation({x, 0.1f * static_cast<float>(i % 3), z},
                                                glm::angleAxis(0.05f * static_cast<float>(i % 4), glm::vec3(1, 0, 1) * 0.7071f));
    tile->AddComponent<MeshCollider>()->SetSolidHull(Prism(0.6f, 0.4f + 0.1f * static_cast<float>(i % 2)));
  }
  SceneObject* pit = scene.CreateObject("Pit");
  pit->GetTransform().SetPosition({0, -1.5f, 0});
  pit->AddComponent<MeshCollider>()->SetMesh(FlatSquare(8.0f));

  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 24; ++i) {
    SceneObject* o = scene.CreateObject("Body");
    o->GetTransform().SetPosition({std::sin(1.7f * i) * 2.2f, 1.0f + 0.4f * static_cast<float>(i), std::cos(2.3f * i) * 2.2f});
    switch (i % 4) {
      case 0: o->AddComponent<SphereCollider>()->SetRadius(0.15f + 0.02f * static_cast<float>(i % 3)); break;
      case 1: o->AddComponent<BoxCollider>()->SetSize({0.3f, 0.05f, 0.4f}); break;  // thin: a reduced margin
      case 2: {
        auto* c = o->AddComponent<CapsuleCollider>();
        c->SetRadius(0.08f);
        c->SetHeight(0.6f);
        break;
      }
      default: o->AddComponent<MeshCollider>()->SetMesh(Icosphere(0.2f, 1)); break;  // falls as its hull
    }
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetVelocity({std::cos(0.9f * i) * 2.0f, -1.0f, std::sin(0.9f * i) * 2.0f});
    rb->SetAngularVelocity({0.3f * i, 1.0f, -0.2f * i});
    bodies.push_back(rb);
  }
  SceneObject* paddle = scene.CreateObject("Paddle");
  paddle->AddComponent<BoxCollider>()->SetSize({0.2f, 0.4f, 3.0f});
  auto* paddleBody = paddle->AddComponent<Rigidbody>();
  paddleBody->SetKinematic(true);
  SceneObject* zone = scene.CreateObject("Zone");
  zone->GetTransform().SetPosition({0.5f, 0.5f, 0});
  zone->AddComponent<SphereCollider>()->SetRadius(1.0f);
  zone->GetComponent<SphereCollider>()->SetTrigger(true);
  auto* log = zone->AddComponent<TriggerLog>();

  Played run;
  for (int step = 0; step < 400; ++step) {
    paddleBody->MovePosition({-3.0f + 0.015f * static_cast<float>(step), 0.35f, 0});
    scene.Frame(Time::kFixedStep);
    for (Rigidbody* rb : bodies) {
      const glm::vec3 p = rb->GetTransform().Position();
      const glm::quat q = rb->GetTransform().Rotation();
      const float values[] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
      for (float v : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        run.poses.push_back(bits);
      }
    }
  }
  run.events = log->events;
  run.counts = scene.Physics().PairTestCounts();
  return run;
}

TEST_F(PhysicsApartPairs, StepsComeOutTheSameToTheBitWithOrWithoutTheSkipping) {
  const Played full = Play(false);
  const Played skipping = Play(true);
  EXPECT_EQ(full.counts.skipped, 0u);
  ASSERT_GT(skipping.counts.tested, 1000u);
  EXPECT_GT(skipping.counts.skipped * 4, skipping.counts.tested);  // a good share spared
  EXPECT_FALSE(skipping.events.empty());
  EXPECT_EQ(skipping.events, full.events);
  ASSERT_EQ(skipping.poses.size(), full.poses.size());
  EXPECT_TRUE(skipping.poses == full.poses) << "the steps differ";
}

/// A long bar spinning in place beside a wall: its middle never moves, its end sweeps into the
/// wall. Returns the bar's middle and turn after each step.
std::vector<float> SpinBesideAWall(bool skip) {
  Layers::Reset();
  Scene scene("Spin");
  scene.Physics().SetSkipApartPairs(skip);
  SceneObject* wall = scene.CreateObject("Wall");
  wall->GetTransform().SetPosition({1.0f, 0.5f, 0.0f});
  wall->AddComponent<MeshCollider>()->SetSolidHull(Prism(0.3f, 1.0f));
  SceneObject* bar = scene.CreateObject("Bar");
  bar->GetTransform().SetRotation(glm::angleAxis(1.5707964f, glm::vec3(1, 0, 0)));  // lying along z
  auto* shape = bar->AddComponent<CapsuleCollider>();
  shape->SetRadius(0.05f);
  shape->SetHeight(2.0f);
  auto* body = bar->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  body->SetAngularVelocity({0.0f, 1.5f, 0.0f});
  std::vector<float> track;
  for (int step = 0; step < 120; ++step) {
    scene.Frame(Time::kFixedStep);
    const glm::vec3 at = bar->GetTransform().Position();
    const glm::vec3 along = bar->GetTransform().Rotation() * glm::vec3(0, 1, 0);
    track.insert(track.end(), {at.x, at.y, at.z, std::atan2(along.x, along.z)});
  }
  return track;
}

TEST_F(PhysicsApartPairs, ABodyTurningInPlaceIntoAWallIsNotSkippedPastIt) {
  const std::vector<float> full = SpinBesideAWall(false);
  const std::vector<float> skipping = SpinBesideAWall(true);
  // The wall's push moves the middle away from it.
  ASSERT_EQ(full.size(), 480u);
  EXPECT_LT(full[full.size() - 4], -0.05f);
  EXPECT_EQ(skipping, full);
}

}  // namespace
}  // namespace physics_test
