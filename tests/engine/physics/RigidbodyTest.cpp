// Rigid bodies: resting on meshes, gravity, force modes, kinematic bodies, constraints, moves.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/PhysicsWorld.h"

namespace physics_test {
namespace {

// Builds small scenes, advances them by fixed steps of 0.02 s and compares the resulting poses and
// velocities with values worked out by hand. Code acts on a body through its Rigidbody or by
// writing its transform, and the next step takes both into account. The tests therefore alternate
// a change, a number of steps and a check, and the number of steps is part of each expected value.
// Two parameterised suites run one body through a table of cases, one for resting ground and one
// for force modes.
class PhysicsRigidbody : public PhysicsFixture {};

struct Ground {
  const char* name;
  std::shared_ptr<Mesh> mesh;
  glm::vec3 centre;  // where the pull points
  glm::vec3 start;   // where the capsule's feet start
  // For the flat case the centre lies 1000 below the square, so feet resting at y = 0 are 1000
  // away from it.
  float restHeight;  // distance of the feet from the centre at rest, roughly
  // Wider for the icosphere, where the resting distance depends on whether the feet end near a
  // corner or in the middle of a face.
  float tolerance;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Ground; without it a failing case would print the struct's raw bytes.
void PrintTo(const Ground& g, std::ostream* os) { *os << g.name; }

// WithParamInterface adds GetParam to a fixture that already has its own base class.
class PhysicsRigidbodyGround : public PhysicsFixture, public ::testing::WithParamInterface<Ground> {};

TEST_P(PhysicsRigidbodyGround, CapsuleComesToRestUnderACentralForce) {
  const Ground& g = GetParam();
  SceneObject* planet = Make("Planet", {0, 0, 0});
  planet->AddComponent<MeshCollider>()->SetMesh(g.mesh);

  SceneObject* unit = Make("Unit", g.start);
  auto* capsule = unit->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.3f);
  capsule->SetHeight(1.2f);
  // Half the height of 1.2, which lets the transform's position serve directly as the feet in the
  // distance check below.
  capsule->SetCenter({0, 0.6f, 0});  // feet at the object's origin
  // World gravity is off, so the CentralPull added below is the only thing drawing the capsule to
  // the ground.
  Rigidbody* body = Body(unit, false);
  body->SetFreezeRotation(true);
  unit->AddComponent<CentralPull>()->centre = g.centre;

  Steps(200);
  const glm::vec3 feet = unit->GetTransform().Position();
  EXPECT_NEAR(glm::length(feet - g.centre), g.restHeight, g.tolerance);
  EXPECT_LT(glm::length(body->Velocity()), 0.05f);
  // Frozen: still standing along world up as it started.
  EXPECT_NEAR(glm::dot(unit->GetTransform().Up(), glm::vec3(0, 1, 0)), 1.0f, 1e-4f);
  const glm::vec3 settled = feet;
  // A low speed at one instant could still hide a slow creep; another 50 steps limit the drift to
  // 0.01.
  Steps(50);
  EXPECT_LT(glm::length(unit->GetTransform().Position() - settled), 0.01f);
}

// An icosphere's faces lie a little inside its corner radius; the top corner sits at 20.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsRigidbodyGround,
                         ::testing::Values(Ground{"Icosphere", Icosphere(20.0f, 3), {0, 0, 0}, {0.3f, 23, 0.2f}, 19.9f, 0.15f},
                                           Ground{"Flat", FlatSquare(10.0f), {0, -1000, 0}, {0, 2, 0}, 1000.0f, 0.05f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsRigidbody, FallsUnderGravityWritesItsPoseAndRestsOnABox) {
  SceneObject* floor = Make("Floor", {0, -0.5f, 0});
  // One unit thick and centred at -0.5, so the top face is at y = 0 and resting heights can be
  // read straight from the shapes.
  Box(floor, {20, 1, 20});
  SceneObject* ball = Make("Ball", {0, 10, 0});
  Sphere(ball, 0.5f);
  Rigidbody* body = Body(ball);

  Steps(50);  // one second of semi-implicit Euler steps
  // Each step updates the velocity first, so step k falls g * dt * dt * k, and the sum over 1 to
  // 50 is 1275. That gives about 5.003, while the continuous formula gives 4.905 and would miss
  // the tolerance of 0.02. The ball is then near y = 5 and has not touched the floor.
  const float fallen = 9.81f * 0.02f * 0.02f * 50 * 51 / 2;
  EXPECT_NEAR(ball->GetTransform().Position().y, 10.0f - fallen, 0.02f);
  EXPECT_NEAR(body->Velocity().y, -9.81f, 0.05f);
  EXPECT_NEAR(body->Position().y, ball->GetTransform().Position().y, 1e-5f);

  Steps(150);
  EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_LT(glm::length(body->Velocity()), 0.05f);
}

TEST_F(PhysicsRigidbody, GravitySwitchAndWorldGravity) {
  SceneObject* floating = Make("Floating", {0, 0, 0});
  Sphere(floating, 0.5f);
  Body(floating, false);
  SceneObject* falling = Make("Falling", {5, 0, 0});
  Sphere(falling, 0.5f);
  Body(falling, true);

  Steps(10);
  // Exact equality is meant: with no force on it, the pose must not pick up even a rounding error.
  EXPECT_EQ(floating->GetTransform().Position(), glm::vec3(0, 0, 0));
  EXPECT_LT(falling->GetTransform().Position().y, -0.1f);
  Physics::SetGravity({0, 0, 0});
  // Taken after gravity is cleared; the body must keep this speed, neither gaining more nor losing
  // what it has.
  const glm::vec3 v = falling->GetComponent<Rigidbody>()->Velocity();
  Steps(5);
  EXPECT_NEAR(falling->GetComponent<Rigidbody>()->Velocity().y, v.y, 1e-4f);
  EXPECT_EQ(Physics::Gravity(), glm::vec3(0, 0, 0));
}

TEST_F(PhysicsRigidbody, DragIsTheFractionOfVelocityLostPerSecond) {
  for (float drag : {0.0f, 0.5f}) {
    // Both pucks share one scene, so the drag also spaces them, at x = 0 and x = 50, and they
    // cannot touch.
    SceneObject* o = Make("Puck", {drag * 100, 0, 0});
    Sphere(o, 0.5f);
    Rigidbody* body = Body(o, false);
    body->SetDrag(drag);
    body->SetVelocity({0, 0, 4});
    Steps(50);
    // With drag 0.5 a speed of 4 must be 2 after one second. Scaling by 1 - 0.5 * 0.02 in each of
    // the 50 steps would leave about 2.42, so the loss has to compound to the exact fraction over
    // a second.
    EXPECT_NEAR(body->Velocity().z, 4.0f * (1.0f - drag), 0.02f) << drag;
  }
}

// One force mode with the speed it must give; the test body and the push are the same for each
// case.
struct Push {
  const char* name;
  ForceMode mode;
  float expected;  // x velocity after one step, mass 2, push 10
  // Tells modes that change the velocity inside AddForce from those that wait for the next step,
  // where the velocity still reads 0 right after the call.
  bool atOnce;     // already there before the step
};

void PrintTo(const Push& p, std::ostream* os) { *os << p.name; }

class PhysicsRigidbodyForce : public PhysicsFixture, public ::testing::WithParamInterface<Push> {};

TEST_P(PhysicsRigidbodyForce, ModesScaleByMassAndTime) {
  SceneObject* o = Make("Puck", {0, 0, 0});
  Sphere(o, 0.5f);
  Rigidbody* body = Body(o, false);
  body->SetMass(2.0f);
  Steps(1);
  body->AddForce({10, 0, 0}, GetParam().mode);
  EXPECT_NEAR(body->Velocity().x, GetParam().atOnce ? GetParam().expected : 0.0f, 1e-5f);
  Steps(1);
  EXPECT_NEAR(body->Velocity().x, GetParam().expected, 1e-5f);
  // A Force that stayed on would show here as 0.2 instead of 0.1.
  Steps(1);  // forces last one step only
  EXPECT_NEAR(body->Velocity().x, GetParam().expected, 1e-5f);
}

// A push of 10 on mass 2 gives 0.1 as Force, 0.2 as Acceleration, 5 as Impulse and 10 as
// VelocityChange. Only Force and Impulse divide by the mass, and only Force and Acceleration
// multiply by the step of 0.02.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsRigidbodyForce,
                         ::testing::Values(Push{"Force", ForceMode::Force, 10.0f / 2 * 0.02f, false},
                                           Push{"Acceleration", ForceMode::Acceleration, 10.0f * 0.02f, false},
                                           Push{"Impulse", ForceMode::Impulse, 10.0f / 2, true},
                                           Push{"VelocityChange", ForceMode::VelocityChange, 10.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsRigidbody, KinematicIsNeverPushedButPushesWhenMoved) {
  SceneObject* wall = Make("Wall", {0, 0, 0});
  Box(wall, {1, 4, 4});
  Rigidbody* wallBody = Body(wall);
  wallBody->SetKinematic(true);
  SceneObject* ball = Make("Ball", {-3, 0, 0});
  Sphere(ball, 0.5f);
  Rigidbody* ballBody = Body(ball, false);
  ballBody->SetMass(50.0f);
  ballBody->SetVelocity({10, 0, 0});

  // The ball covers 0.2 per step and meets the wall's face after about ten, with its centre at x =
  // -1. Unhindered it would be at x = 3 by now; the bound of -0.9 allows a little penetration.
  Steps(30);
  EXPECT_EQ(wall->GetTransform().Position(), glm::vec3(0, 0, 0));  // hit hard, yet unmoved, no gravity
  EXPECT_LT(ball->GetTransform().Position().x, -0.9f);
  wallBody->AddForce({0, 1000, 0}, ForceMode::Impulse);  // ignored
  Steps(2);
  EXPECT_EQ(wall->GetTransform().Position(), glm::vec3(0, 0, 0));

  ballBody->SetVelocity({0, 0, 0});
  // The ball's near side is at 0.7 and the wall's face at 0.5, so they start 0.2 apart and the
  // wall has to reach it.
  ball->GetTransform().SetPosition({1.2f, 0, 0});  // just right of the wall
  Steps(1);
  for (int i = 1; i <= 25; ++i) {
    // Each target is computed from i, not added to the last, so the end is 1.0 without accumulated
    // error. The wall moves at 2 units per second, its face ends at 1.5, and a ball of radius 0.5
    // must be near 2 or beyond.
    wallBody->MovePosition({0.04f * i, 0, 0});
    Steps(1);
  }
  EXPECT_NEAR(wall->GetTransform().Position().x, 1.0f, 1e-5f);
  EXPECT_GT(ball->GetTransform().Position().x, 1.9f);  // shoved along
  EXPECT_GT(ballBody->Velocity().x, 0.5f);
}

TEST_F(PhysicsRigidbody, FrozenRotationIgnoresTorqueAndOffCentreHits) {
  for (bool frozen : {false, true}) {
    SceneObject* o = Make(frozen ? "Frozen" : "Free", {frozen ? 10.0f : 0.0f, 0, 0});
    Box(o, {1, 2, 1});
    Rigidbody* body = Body(o, false);
    body->SetFreezeRotation(frozen);
    Steps(1);
    body->AddTorque({0, 0, 5}, ForceMode::Impulse);
    body->SetAngularVelocity({1, 0, 0});
    Steps(10);
    // The box starts without rotation, so the quaternion's angle is the whole turn since then. A
    // spin of 1 radian per second for ten steps makes 0.2, twice the bound for the free box.
    const float turned = glm::angle(o->GetTransform().Rotation());
    if (frozen) {
      EXPECT_NEAR(turned, 0.0f, 1e-5f);
      EXPECT_EQ(body->AngularVelocity(), glm::vec3(0.0f));
    } else {
      EXPECT_GT(turned, 0.1f);
    }
  }
}

TEST_F(PhysicsRigidbody, MovePositionTakesEffectInTheNextStepAndTransformsTeleport) {
  SceneObject* o = Make("Mover", {0, 0, 0});
  Sphere(o, 0.5f);
  Rigidbody* body = Body(o, false);
  Steps(1);
  // Only a target for the next step: the transform still reads the old position until that step
  // has run.
  body->MovePosition({3, 0, 0});
  EXPECT_EQ(o->GetTransform().Position(), glm::vec3(0, 0, 0));
  Steps(1);
  EXPECT_NEAR(o->GetTransform().Position().x, 3.0f, 1e-5f);
  EXPECT_NEAR(body->Position().x, 3.0f, 1e-5f);

  o->GetTransform().SetPosition({-4, 1, 0});
  EXPECT_EQ(body->Position(), glm::vec3(-4, 1, 0));  // reads the code move before the step
  // This step would also reveal speed left over from the earlier move, which covered 3 units in
  // 0.02 s.
  Steps(1);
  EXPECT_NEAR(glm::length(o->GetTransform().Position() - glm::vec3(-4, 1, 0)), 0.0f, 1e-5f);
}

TEST_F(PhysicsRigidbody, MeshOnADynamicBodyFallsAsItsHullAndChildCollidersRideAlong) {
  SceneObject* floor = Make("Floor", {0, -0.5f, 0});
  Box(floor, {20, 1, 20});
  SceneObject* chunk = Make("Chunk", {0, 3, 0});
  chunk->AddComponent<MeshCollider>()->SetMesh(Icosphere(0.5f, 1));
  Rigidbody* body = Body(chunk);
  // The handle makes the body lopsided; without the freeze it could tip, and neither height below
  // would hold.
  body->SetFreezeRotation(true);
  // The position is in world space even with a parent: handle and chunk both start at y = 3 and
  // come to rest at the same height.
  SceneObject* handle = Make("Handle", {2, 3, 0}, &chunk->GetTransform());
  Box(handle, glm::vec3(0.4f));

  Steps(150);
  // The hull's lowest corner is 0.5 under the centre; the handle sits beside it.
  EXPECT_NEAR(chunk->GetTransform().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(handle->GetTransform().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(handle->GetTransform().Position().x, 2.0f, 1e-3f);

  // Turned kinematic it keeps the real mesh and stays put.
  body->SetKinematic(true);
  Steps(10);
  EXPECT_NEAR(chunk->GetTransform().Position().y, 0.5f, 0.05f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.0f, Layers::kAll, &hit));
  EXPECT_EQ(hit.collider->Name(), "Chunk");
}

TEST_F(PhysicsRigidbody, APartMovedWithinItsBodyOrSwitchedOffAndOnIsFollowed) {
  SceneObject* floor = Make("Floor", {0, -0.5f, 0});
  Box(floor, {20, 1, 20});
  SceneObject* crate = Make("Crate", {0, 3, 0});
  BoxCollider* box = Box(crate, glm::vec3(1.0f));
  Rigidbody* body = Body(crate);
  body->SetFreezeRotation(true);
  Steps(150);
  EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.03f);

  // The box now spans 0.5 to 1.5 above the origin, so at rest the origin is at -0.5 and the top
  // face at 1, where the ray below must hit.
  box->SetCenter({0, 1, 0});  // the box now sits a unit above the body's origin
  // A body at rest may be asleep, and a sleeping one would not drop to its new resting height.
  body->WakeUp();
  Steps(100);
  EXPECT_NEAR(crate->GetTransform().Position().y, -0.5f, 0.03f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.0f, Layers::kAll, &hit));
  EXPECT_EQ(hit.collider, box);
  EXPECT_NEAR(hit.point.y, 1.0f, 0.03f);

  box->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.0f, Layers::kAll, &hit));
  EXPECT_EQ(hit.collider->Name(), "Floor");
  Steps(5);
  // The centre is changed while the collider is off, so switching it on must use the new value and
  // not the shape it had before.
  box->SetCenter({0, 0, 0});
  box->SetEnabled(true);
  // Starts the second drop from a known height, whatever the crate did while it had no shape.
  crate->GetTransform().SetPosition({0, 3, 0});
  Steps(150);
  EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsRigidbody, AColliderReparentedOntoABodyBecomesItsPartAndOffAgainStaticGeometry) {
  SceneObject* cart = Make("Cart", {0, 0, 0});
  Sphere(cart, 0.5f);
  Rigidbody* body = Body(cart, false);
  body->SetVelocity({1, 0, 0});
  SceneObject* flag = Make("Flag", {0, 0.6f, 0});  // overlaps the cart: as static geometry it would push it
  Box(flag, glm::vec3(0.4f));
  Steps(1);

  // Passing true keeps the flag's world position, so the offset measured next is the one it must
  // keep while riding.
  flag->GetTransform().SetParent(&cart->GetTransform(), true);
  const float offset = flag->GetTransform().Position().x - cart->GetTransform().Position().x;
  // The new parent has to be taken up by a step before the version is read, or that change would
  // count against the 50 steps below.
  Steps(1);
  const std::uint64_t still = scene.Physics().StaticVersion();  // the flag left the still world
  Steps(50);
  EXPECT_EQ(scene.Physics().StaticVersion(), still);
  EXPECT_NEAR(body->Velocity().x, 1.0f, 1e-3f);  // its own part never pushes it
  EXPECT_NEAR(flag->GetTransform().Position().x - cart->GetTransform().Position().x, offset, 1e-4f);
  // 52 steps at speed 1 make 1.04, just past the bound.
  EXPECT_GT(cart->GetTransform().Position().x, 1.0f);

  flag->GetTransform().SetParent(nullptr, true);
  Steps(1);
  EXPECT_GT(scene.Physics().StaticVersion(), still);
  const float left = flag->GetTransform().Position().x;
  // Read again after the step that made the flag static, so the next check covers only the steps
  // in which nothing still has changed.
  const std::uint64_t back = scene.Physics().StaticVersion();
  Steps(20);
  EXPECT_EQ(scene.Physics().StaticVersion(), back);
  EXPECT_EQ(flag->GetTransform().Position().x, left);
}

TEST_F(PhysicsRigidbody, ASteadyPullLetsABodySleepAndAChangeOrLostFloorWakesIt) {
  SceneObject* floor = Make("Floor", {0, -0.5f, 0});
  Collider* floorCollider = Box(floor, {20, 1, 20});
  SceneObject* ball = Make("Ball", {0, 1, 0});
  Box(ball, glm::vec3(1.0f));
  Rigidbody* body = Body(ball, false);
  auto* pull = ball->AddComponent<CentralPull>();
  // So far away that the pull is practically constant in direction as the body settles.
  pull->centre = {0, -1000, 0};

  Steps(250);
  EXPECT_TRUE(body->IsSleeping());
  // Nothing calls WakeUp here; the changed force alone has to end the sleep.
  pull->centre = {1000, 0, 0};  // the pull turns sideways
  Steps(1);
  EXPECT_FALSE(body->IsSleeping());
  Steps(20);
  EXPECT_GT(ball->GetTransform().Position().x, 0.5f);

  pull->centre = {0, -1000, 0};
  Steps(300);
  // An assertion that stops the test, since removing the floor proves nothing about waking if the
  // body is already awake.
  ASSERT_TRUE(body->IsSleeping());
  floorCollider->SetEnabled(false);
  Steps(20);
  EXPECT_LT(ball->GetTransform().Position().y, 0.0f);
}

TEST_F(PhysicsRigidbody, AKinematicBodyWithoutAShapeFollowsItsMovesAndCollidesOnceItHasOne) {
  SceneObject* floor = Make("Floor", {0, -0.5f, 0});
  Box(floor, {20, 1, 20});
  SceneObject* piece = Make("Piece", {0, 2, 0});
  Rigidbody* body = Body(piece);
  body->SetKinematic(true);
  piece->AddComponent<MeshCollider>();  // no mesh: no shape, as a source's loose pieces
  Steps(1);
  body->MovePosition({1, 2, 0});
  Steps(1);
  EXPECT_NEAR(glm::distance(piece->GetTransform().Position(), glm::vec3(1, 2, 0)), 0.0f, 1e-5f);
  // The same body moved the other way, by its transform, which the body must report back as its
  // own position.
  piece->GetTransform().SetPosition({2, 2, 0});
  Steps(1);
  EXPECT_NEAR(glm::distance(body->Position(), glm::vec3(2, 2, 0)), 0.0f, 1e-5f);

  // Given a shape it stands in the world: a ball dropped on it stays on top.
  Box(piece, {1, 1, 1});
  SceneObject* ball = Make("Ball", {2, 4, 0});
  Sphere(ball, 0.25f);
  Body(ball);
  Steps(100);
  // The piece is centred at y = 2, so its top is at 2.5 and a ball of radius 0.25 rests at 2.75.
  EXPECT_NEAR(ball->GetTransform().Position().y, 2.75f, 0.05f);
  // Set free, it falls to the floor.
  body->SetKinematic(false);
  Steps(150);
  EXPECT_NEAR(piece->GetTransform().Position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace physics_test
