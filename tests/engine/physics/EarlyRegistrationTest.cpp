// The physics world makes its simulation at the first step or query: what registered, went and
// changed before that is handed over as if the simulation had taken each change as it came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/PhysicsWorld.h"

namespace physics_test {
namespace {

struct Outcome {
  bool simulatingBeforeSteps = false;
  std::vector<std::string> events;       // the zone's, in order
  std::vector<glm::vec3> positions;      // every ball after the steps
  std::vector<bool> sleeping;
};

// A heap of balls dropped on a floor through a zone (they meet each other: the order the
// simulation holds them in shows in where they end); before any step some are destroyed (the world's lists
// close their gaps), some disabled and enabled again (new serials), a body taken off and put back,
// masses and gravity changed.
Outcome Play(bool simulationFirst) {
  Layers::Reset();
  Outcome out;
  {
    Scene scene("Early");
    if (simulationFirst) scene.Physics().Simulation();
    SceneObject* floor = scene.CreateObject("Floor");
    floor->GetTransform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    SceneObject* zone = scene.CreateObject("Zone");
    zone->GetTransform().SetPosition({0, 1.5f, 0});
    auto* zoneBox = zone->AddComponent<BoxCollider>();
    zoneBox->SetSize({20, 1, 20});
    zoneBox->SetTrigger(true);
    auto* log = zone->AddComponent<TriggerLog>();
    std::vector<SceneObject*> balls;
    for (int i = 0; i < 10; ++i) {
      SceneObject* ball = scene.CreateObject("Ball" + std::to_string(i));
      ball->GetTransform().SetPosition({-1.5f + i * 0.3f, 2.0f + 0.7f * i, 0.05f * i});  // a falling heap
      ball->AddComponent<SphereCollider>()->SetRadius(0.3f + 0.02f * i);
      ball->AddComponent<Rigidbody>()->SetMass(1.0f + i);
      balls.push_back(ball);
    }
    scene.DestroyImmediate(balls[2]);
    scene.DestroyImmediate(balls[5]);
    balls[7]->GetComponent<SphereCollider>()->SetEnabled(false);
    balls[3]->GetComponent<Rigidbody>()->SetEnabled(false);
    balls[7]->GetComponent<SphereCollider>()->SetEnabled(true);
    balls[3]->GetComponent<Rigidbody>()->SetEnabled(true);
    balls[8]->GetComponent<Rigidbody>()->SetMass(0.5f);
    balls[9]->GetTransform().SetPosition({4.0f, 3.0f, -0.5f});
    scene.Physics().SetGravity({0, -12.0f, 0});
    out.simulatingBeforeSteps = scene.Physics().Simulating();
    for (int i = 0; i < 150; ++i) scene.Frame(Time::kFixedStep);
    out.events = log->events;
    for (SceneObject* ball : balls) {
      if (ball == balls[2] || ball == balls[5]) continue;
      out.positions.push_back(ball->GetTransform().Position());
      out.sleeping.push_back(ball->GetComponent<Rigidbody>()->IsSleeping());
    }
  }
  Layers::Reset();
  return out;
}

TEST(PhysicsEarlyRegistration, StepsAndEventsComeOutAsWhenTheSimulationCameFirst) {
  const Outcome late = Play(false);
  const Outcome first = Play(true);
  EXPECT_FALSE(late.simulatingBeforeSteps);
  EXPECT_TRUE(first.simulatingBeforeSteps);
  ASSERT_GE(late.events.size(), 8u) << "every ball meets the zone";
  EXPECT_EQ(late.events, first.events);
  EXPECT_EQ(late.positions, first.positions);  // to the bit
  EXPECT_EQ(late.sleeping, first.sleeping);
}

// Reading a body's simulated state makes the simulation; the placement and sleep state of a body
// not yet taken over need none.
TEST_F(PhysicsFixture, ABodysVelocityMakesTheSimulationItsPlaceDoesNot) {
  SceneObject* ball = Make("Ball", {0, 3, 0});
  Sphere(ball, 0.5f);
  Rigidbody* body = Body(ball);
  EXPECT_EQ(body->Position(), glm::vec3(0, 3, 0));
  EXPECT_FALSE(body->IsSleeping());
  EXPECT_EQ(scene.Physics().StaticVersion(), 0u);
  EXPECT_FALSE(scene.Physics().Simulating());
  body->SetVelocity({1, 0, 0});
  EXPECT_TRUE(scene.Physics().Simulating());
  EXPECT_EQ(body->Velocity(), glm::vec3(1, 0, 0));
  Steps(1);
  EXPECT_GT(body->Position().x, 0.0f);
}

}  // namespace
}  // namespace physics_test
