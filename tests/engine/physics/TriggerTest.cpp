// Trigger enter/exit between collider pairs, and what handlers may do while they run.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using Events = std::vector<std::string>;

// Puts trigger colliders and ordinary ones in reach of each other and compares the ordered list of
// events that each TriggerLog recorded. Events are raised while the world steps, so every change
// is followed by steps before its log is read. Logs are never cleared, so each expected list holds
// the whole history and also shows that nothing was reported twice. The last test changes the
// scene from inside the handlers themselves.
class PhysicsTriggers : public PhysicsFixture {};

TEST_F(PhysicsTriggers, EnterOnBothSidesThenExitWhenTheOtherCentreMovesFarAway) {
  SceneObject* zone = Make("Zone", {0, 0, 0});
  Box(zone, glm::vec3(2.0f), true);
  auto* zoneLog = zone->AddComponent<TriggerLog>();
  SceneObject* rock = Make("Rock", {0.5f, 0, 0});
  SphereCollider* rockCollider = Sphere(rock, 0.5f);  // a static collider: no body anywhere
  auto* rockLog = rock->AddComponent<TriggerLog>();

  // Three steps yet one enter: an overlap that lasts is not reported again.
  Steps(3);
  EXPECT_EQ(zoneLog->events, (Events{"enter Rock"}));
  EXPECT_EQ(rockLog->events, (Events{"enter Zone"}));

  // Only the shape moves away; the object's transform stays inside the zone, so the overlap must
  // follow the collider's centre.
  rockCollider->SetCenter({1000.0f, 0, 0});
  Steps(2);
  EXPECT_EQ(zoneLog->events, (Events{"enter Rock", "exit Rock"}));
  EXPECT_EQ(rockLog->events, (Events{"enter Zone", "exit Zone"}));
  EXPECT_EQ(scene.Physics().TriggerContactCount(), 0u);
}

TEST_F(PhysicsTriggers, MovingTheObjectOutRaisesExitAndTouchingIsNotOverlap) {
  SceneObject* zone = Make("Zone", {0, 0, 0});
  Sphere(zone, 1.0f, true);
  auto* log = zone->AddComponent<TriggerLog>();
  SceneObject* rock = Make("Rock", {5, 0, 0});
  Box(rock, glm::vec3(1.0f));

  Steps(1);
  EXPECT_TRUE(log->events.empty());
  // The rock's near face is now at 0.7, inside the radius of 1.
  rock->GetTransform().SetPosition({1.2f, 0, 0});
  Steps(1);
  EXPECT_EQ(log->events, (Events{"enter Rock"}));
  rock->GetTransform().SetPosition({1.6f, 0, 0});  // a gap of 0.1: close, yet apart
  Steps(1);
  EXPECT_EQ(log->events, (Events{"enter Rock", "exit Rock"}));
}

TEST_F(PhysicsTriggers, ShapeAndScaleChangesAreRebuiltBeforeTheNextStep) {
  SceneObject* zone = Make("Zone", {0, 0, 0});
  SphereCollider* sphere = Sphere(zone, 1.0f, true);
  auto* log = zone->AddComponent<TriggerLog>();
  SceneObject* rock = Make("Rock", {2.0f, 0, 0});
  Box(rock, glm::vec3(1.0f));

  Steps(1);
  // The rock's near face is at 1.5, out of reach for radius 1 and within it for radius 2.
  sphere->SetRadius(2.0f);
  Steps(1);
  EXPECT_EQ(log->events, (Events{"enter Rock"}));
  zone->GetTransform().SetLocalScale(glm::vec3(0.5f));  // radius 1 again
  Steps(1);
  EXPECT_EQ(log->events, (Events{"enter Rock", "exit Rock"}));
  sphere->SetTrigger(false);  // two static solids never meet
  // Radius 2 scaled by 2 reaches 4 and covers the rock completely, so the unchanged log is due to
  // the missing trigger and not to distance.
  zone->GetTransform().SetLocalScale(glm::vec3(2.0f));
  Steps(1);
  EXPECT_EQ(log->events, (Events{"enter Rock", "exit Rock"}));
}

// One way of turning a collider off and on; the test runs the same swings through each.
struct Switch {
  const char* name;
  std::function<void(Collider&, bool)> set;
};

// A std::function has no readable form, so a failing case is reported by its name.
void PrintTo(const Switch& s, std::ostream* os) { *os << s.name; }

class PhysicsTriggersSwitch : public PhysicsFixture, public ::testing::WithParamInterface<Switch> {};

TEST_P(PhysicsTriggersSwitch, SwitchingOffForgetsWithoutExitAndOnAgainGivesAFreshEnter) {
  SceneObject* target = Make("Target", {0, 0, 0});
  Box(target, glm::vec3(2.0f));
  auto* log = target->AddComponent<TriggerLog>();
  SceneObject* weapon = Make("Weapon", {0.5f, 0, 0});
  Collider* blade = Box(weapon, glm::vec3(1.0f), true);

  // The blade stays in place inside the target, so only the switch can cause events. An exit on
  // switching off, or an old contact remembered on switching on, would change the list of three
  // enters.
  for (int swing = 0; swing < 3; ++swing) {
    GetParam().set(*blade, true);
    Steps(2);
    GetParam().set(*blade, false);
    Steps(2);
  }
  EXPECT_EQ(log->events, (Events{"enter Weapon", "enter Weapon", "enter Weapon"}));
}

// Disabling the component, its object or a parent of that object must be indistinguishable to the
// target.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsTriggersSwitch,
    ::testing::Values(Switch{"Collider", [](Collider& c, bool on) { c.SetEnabled(on); }},
                      Switch{"Object", [](Collider& c, bool on) { c.Object().SetActive(on); }},
                      Switch{"Parent",
                             [](Collider& c, bool on) {
                               // Deactivating through a parent counts the same.
                               auto& t = c.GetTransform();
                               // Only the first call finds no parent and creates the holder; later
                               // swings switch that same one.
                               if (!t.Parent()) {
                                 SceneObject* holder = c.GetScene().CreateObject("Holder");
                                 t.SetParent(&holder->GetTransform());
                               }
                               t.Parent()->Object().SetActive(on);
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTriggers, BodyFallingThroughAZoneEntersAndLeavesButItsOwnTriggerNeverSeesItself) {
  SceneObject* zone = Make("Zone", {0, 0, 0});
  Box(zone, glm::vec3(4.0f, 1.0f, 4.0f), true);
  auto* zoneLog = zone->AddComponent<TriggerLog>();
  SceneObject* ball = Make("Ball", {0, 3, 0});
  Sphere(ball, 0.25f);
  Body(ball);
  SceneObject* sense = Make("Sense", {0, 3, 0}, &ball->GetTransform());
  Sphere(sense, 1.0f, true);  // rides on the ball, overlapping its collider all the time
  auto* senseLog = sense->AddComponent<TriggerLog>();

  // The order follows from the sizes: the sense, radius 1, reaches the zone at y = 1.5 and the
  // ball, radius 0.25, at 0.75. On the way out the ball leaves at -0.75 and the sense at -1.5.
  Steps(100);  // falls about 20 units
  EXPECT_EQ(zoneLog->events, (Events{"enter Sense", "enter Ball", "exit Ball", "exit Sense"}));
  // No Ball here, although the two overlap throughout: colliders of the same body make no pair.
  EXPECT_EQ(senseLog->events, (Events{"enter Zone", "exit Zone"}));
  EXPECT_LT(ball->GetTransform().Position().y, -15.0f);
}

TEST_F(PhysicsTriggers, LayersThatDoNotCollideNeverMeet) {
  const int ghosts = Layers::Register("Ghosts");
  Layers::SetCollision(ghosts, 0, false);
  SceneObject* zone = Make("Zone", {0, 0, 0});
  Box(zone, glm::vec3(2.0f), true);
  auto* log = zone->AddComponent<TriggerLog>();
  SceneObject* ghost = Make("Ghost", {0, 0, 0});
  ghost->SetLayer(ghosts);
  Box(ghost, glm::vec3(1.0f));

  Steps(2);
  EXPECT_TRUE(log->events.empty());
  ghost->SetLayer(0);  // a layer change is picked up without re-adding the collider
  Steps(1);
  EXPECT_EQ(log->events, (Events{"enter Ghost"}));
  // The zone is on layer 0 too, so this parts the pair while both colliders stay enabled. Unlike
  // switching a collider off, it raises an exit.
  Layers::SetCollision(0, 0, false);  // and so is a matrix change
  Steps(1);
  EXPECT_EQ(log->events, (Events{"enter Ghost", "exit Ghost"}));
}

TEST_F(PhysicsTriggers, GroundHiddenFromTriggersStillHoldsBodiesAndRaysButIsNeverReported) {
  const int ground = Layers::Register("Ground");
  Layers::SetSeenByTriggers(ground, false);
  SceneObject* zone = Make("Zone", {0, 1, 0});
  // The sphere spans y = 0 to 2 and the floor's top is at 0.5, so floor, resting ball and resting
  // crate all overlap it.
  Sphere(zone, 1.0f, true);
  auto* log = zone->AddComponent<TriggerLog>();
  SceneObject* floor = Make("Floor", {0, 0, 0});
  floor->SetLayer(ground);
  Box(floor, glm::vec3(10.0f, 1.0f, 10.0f));
  SceneObject* ball = Make("Ball", {0, 3, 0});
  Sphere(ball, 0.25f);
  Body(ball);
  SceneObject* crate = Make("Crate", {0.5f, 3, 0});  // a body on the hidden layer
  crate->SetLayer(ground);
  Box(crate, glm::vec3(0.3f));
  Body(crate);

  Steps(150);
  // The crate is missing although it moves and lies inside the zone: its layer decides, not
  // whether it has a body.
  EXPECT_EQ(log->events, (Events{"enter Ball"}));
  EXPECT_NEAR(ball->GetTransform().Position().y, 0.75f, 0.02f);  // the floor still holds what falls on it
  EXPECT_NEAR(crate->GetTransform().Position().y, 0.65f, 0.02f);
  RaycastHit hit;
  // Cast at x = 3, z = 3, clear of the zone, the ball and the crate, so the floor is the first
  // thing in its way.
  ASSERT_TRUE(Physics::Raycast({3, 5, 3}, {0, -1, 0}, 10.0f, Layers::kAll, &hit));
  EXPECT_EQ(hit.collider->Name(), "Floor");

  // Floor and crate have long been inside, yet they count as new once their layer is seen, while
  // the ball is not reported again.
  Layers::SetSeenByTriggers(ground, true);  // seen again from the next step on
  Steps(1);
  EXPECT_EQ(log->events, (Events{"enter Ball", "enter Floor", "enter Crate"}));
}

TEST_F(PhysicsTriggers, HandlersMayDestroyCreateAndDisableWhileEventsAreDelivered) {
  SceneObject* zone = Make("Zone", {0, 0, 0});
  Collider* zoneCollider = Box(zone, glm::vec3(4.0f), true);
  auto* log = zone->AddComponent<TriggerLog>();
  SceneObject* first = Make("A", {-1, 0, 0});
  Sphere(first, 0.5f);
  auto* firstLog = first->AddComponent<TriggerLog>();
  SceneObject* second = Make("B", {1, 0, 0});
  Sphere(second, 0.5f);
  SceneObject* third = Make("C", {0, 1, 0});
  Sphere(third, 0.5f);
  auto* thirdLog = third->AddComponent<TriggerLog>();

  // The zone's first enter destroys B before its own event and adds D inside the zone; A's
  // handler switches the zone off, so C's pending events are dropped too.
  log->onEnter = [&](Collider& other) {
    // Without this test each further enter would destroy B again and add another D.
    if (other.Name() != "A") return;
    scene.DestroyImmediate(second);
    SceneObject* late = scene.CreateObject("D");
    Sphere(late, 0.5f);
  };
  // The zone's handler for this pair has already run, so D exists by the time the zone goes off.
  firstLog->onEnter = [&](Collider&) { zoneCollider->SetEnabled(false); };

  Steps(1);
  EXPECT_EQ(log->events, (Events{"enter A"}));
  EXPECT_EQ(firstLog->events, (Events{"enter Zone"}));
  EXPECT_TRUE(thirdLog->events.empty());

  // Both handlers must go before the zone is switched on, or A's would turn it off again during
  // the next step.
  log->onEnter = nullptr;
  firstLog->onEnter = nullptr;
  zoneCollider->SetEnabled(true);
  Steps(1);
  // A enters a second time with no exit between, because switching the zone off forgot the
  // contact. D, created during delivery, is found now, and B is gone.
  EXPECT_EQ(log->events, (Events{"enter A", "enter A", "enter C", "enter D"}));

  // From here only C's log is read, as the zone's log belongs to the destroyed object.
  scene.Destroy(zone);  // deferred to the end of the frame: no exit either way
  Steps(2);
  EXPECT_EQ(thirdLog->events, (Events{"enter Zone"}));
  EXPECT_EQ(scene.Physics().TriggerContactCount(), 0u);
}

}  // namespace
}  // namespace physics_test
