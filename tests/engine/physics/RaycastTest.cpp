// Ray casts against layer masks: nearest hit, every hit, triggers on request, parts of bodies.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/PhysicsWorld.h"

namespace physics_test {
namespace {

class PhysicsRaycast : public PhysicsFixture {};

TEST_F(PhysicsRaycast, TilesMaskIgnoresCollidersOnOtherLayers) {
  const int tiles = Layers::Register("Tiles");
  SceneObject* crate = Make("Crate", {0, 0, 3});
  Box(crate, glm::vec3(1.0f));
  SceneObject* tile = Make("Tile", {0, 0, 6});
  tile->SetLayer(tiles);
  Box(tile, glm::vec3(1.0f));

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Layers::GetMask({"Tiles"}), &hit));
  EXPECT_EQ(&hit.collider->Object(), tile);
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 5.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);  // faces the ray's origin

  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, 100.0f, Layers::kAll, &hit));  // direction need not be unit
  EXPECT_EQ(&hit.collider->Object(), crate);
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, Layers::GetMask({"Tiles"})));  // too short
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 100.0f));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Layers::GetMask({"Unknown"})));
}

TEST_F(PhysicsRaycast, AllHitsComeNearestFirstOncePerColliderAndTriggersOnlyWhenAsked) {
  SceneObject* shell = Make("Shell", {0, 0, 10});
  shell->AddComponent<MeshCollider>()->SetMesh(Icosphere(2.0f, 2));  // the ray crosses it twice
  SceneObject* zone = Make("Zone", {0, 0, 4});
  Sphere(zone, 1.0f, true);
  SceneObject* wall = Make("Wall", {0, 0, 20});
  Box(wall, glm::vec3(4, 4, 1));

  auto names = [](const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.collider->Name());
    return out;
  };
  auto solid = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 50.0f);
  EXPECT_EQ(names(solid), (std::vector<std::string>{"Shell", "Wall"}));
  ASSERT_EQ(solid.size(), 2u);
  EXPECT_NEAR(solid[0].distance, 8.0f, 0.05f);  // the near side of the shell
  EXPECT_NEAR(solid[0].normal.z, -1.0f, 0.05f);
  EXPECT_NEAR(solid[1].distance, 19.5f, 1e-3f);
  EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 50.0f, Layers::kAll, true)),
            (std::vector<std::string>{"Zone", "Shell", "Wall"}));

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50.0f, Layers::kAll, &hit, true));
  EXPECT_EQ(hit.collider->Name(), "Zone");
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
}

TEST_F(PhysicsRaycast, SeesCodeMovesAtOnceAndResolvesThePartOfABody) {
  SceneObject* crate = Make("Crate", {0, 0, 5});
  Box(crate, glm::vec3(1.0f));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Layers::kAll, &hit));
  crate->GetTransform().SetPosition({0, 0, 8});  // no step in between
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Layers::kAll, &hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);

  // A kinematic body with a part on itself and one on a child: one hit per part, each its own.
  SceneObject* cart = Make("Cart", {3, 0, 0});
  Body(cart)->SetKinematic(true);
  Box(cart, glm::vec3(1.0f));
  SceneObject* wheel = Make("Wheel", {3, 0, 4}, &cart->GetTransform());
  Sphere(wheel, 0.5f)->SetCenter({0, 0, 1});
  auto hits = Physics::RaycastAll({3, 0, -10}, {0, 0, 1}, 100.0f);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].collider->Name(), "Cart");
  EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
  EXPECT_EQ(hits[1].collider->Name(), "Wheel");
  EXPECT_NEAR(hits[1].distance, 14.5f, 1e-3f);
  // From the other side the wheel is nearest.
  ASSERT_TRUE(Physics::Raycast({3, 0, 20}, {0, 0, -1}, 100.0f, Layers::kAll, &hit));
  EXPECT_EQ(hit.collider->Name(), "Wheel");
}

// The world resyncs only what code moved: a still collider moved through its parent, one moved
// under a new parent, and one put on another layer are each seen by the next ray.
TEST_F(PhysicsRaycast, SeesMovesThroughParentsReparentingAndLayerChanges) {
  SceneObject* base = Make("Base", {0, 0, 0});
  SceneObject* post = Make("Post", {0, 0, 5}, &base->GetTransform());
  Box(post, glm::vec3(1.0f));
  SceneObject* other = Make("Other", {0, 0, 20});
  const auto distance = [](std::uint32_t mask = Layers::kAll) {
    RaycastHit hit;
    return Physics::Raycast({0, 0, -10}, {0, 0, 1}, 100.0f, mask, &hit) ? hit.distance : -1.0f;
  };
  EXPECT_NEAR(distance(), 14.5f, 1e-3f);
  base->GetTransform().SetPosition({0, 0, 2});
  EXPECT_NEAR(distance(), 16.5f, 1e-3f);
  post->GetTransform().SetParent(&other->GetTransform(), false);  // now at 20 + 5
  EXPECT_NEAR(distance(), 34.5f, 1e-3f);
  other->GetTransform().SetPosition({0, 0, 10});
  EXPECT_NEAR(distance(), 24.5f, 1e-3f);
  base->GetTransform().SetPosition({0, 0, 0});  // no longer its parent: nothing moves
  EXPECT_NEAR(distance(), 24.5f, 1e-3f);
  const int layer = Layers::Register("Tiles");
  post->SetLayer(layer);
  EXPECT_LT(distance(~(1u << layer)), 0.0f);
  EXPECT_NEAR(distance(1u << layer), 24.5f, 1e-3f);
}

// Colliders waiting for their first sync leave the queue from its middle and its end; the ones
// left still join the world where code put them, and waiting layers are those of the ones left.
TEST_F(PhysicsRaycast, CollidersRemovedWhileWaitingLeaveTheOthersWaiting) {
  const int near = Layers::Register("Near");
  const int far = Layers::Register("Far");
  PhysicsWorld& world = scene.Physics();
  std::vector<SceneObject*> boxes;
  for (int i = 0; i < 4; ++i) {
    boxes.push_back(Make("Box" + std::to_string(i), {0, 0, 3.0f + 3.0f * i}));
    boxes.back()->SetLayer(i == 1 ? far : near);
    Box(boxes.back(), glm::vec3(1.0f));
  }
  scene.DestroyImmediate(boxes[0]);  // the last waiting one takes its place
  scene.DestroyImmediate(boxes[3]);  // ... and then leaves too
  EXPECT_TRUE(world.SyncPendingOn(1u << far));
  EXPECT_TRUE(world.SyncPendingOn(1u << near));
  scene.DestroyImmediate(boxes[2]);
  EXPECT_FALSE(world.SyncPendingOn(1u << near));
  boxes[1]->GetTransform().SetPosition({0, 0, 20});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Layers::kAll, &hit));
  EXPECT_EQ(&hit.collider->Object(), boxes[1]);
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
