// The still-ground answer the unit probes ask before a ray: on the demo level's own planet it never
// calls a ray clear that the physics world would see hit, it follows tiles that rise or open, and
// it leaves everything to the world when a shape on the layer moves with a body.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <string>

#include <glm/geometric.hpp>

#include "app/LevelLoader.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "opening/HiddenTile.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/TileProbe.h"
#include "player/UnitFixture.h"

namespace {

class StillGroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Hexsphere::planetInstances.clear();
    engine::SetPrefs(store.get());
    scene = std::make_unique<engine::Scene>("demo");
    BuildLevel(*scene, ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json"));
    scene->Frame(1.0f / 60.0f);
    planet = scene->FindFirst<Hexsphere>();
    ASSERT_NE(planet, nullptr);
    mask = tileprobe::TilesMask();
  }
  void TearDown() override {
    scene.reset();
    engine::SetPrefs(nullptr);
  }

  glm::vec3 Centre() const { return planet->GetTransform().Position(); }
  bool Misses(const glm::vec3& origin, const glm::vec3& direction, float length) {
    engine::PhysicsWorld& world = scene->Physics();
    world.SyncTransforms();
    return ground.SurelyMisses(*scene, world.StaticVersion(mask), origin, glm::normalize(direction), length, mask);
  }
  bool RayHits(const glm::vec3& origin, const glm::vec3& direction, float length) {
    return engine::Physics::Raycast(origin, direction, length, mask);
  }
  /// A point `lift` above the middle of the tile's top face, and the way up there.
  std::pair<glm::vec3, glm::vec3> Above(const Tile& tile, float lift) const {
    const glm::vec3 face = tile.FaceCenter();
    const glm::vec3 up = glm::normalize(face - Centre());
    return {face + up * lift, up};
  }

  unitfixture::GameAssets assets;
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
  std::unique_ptr<engine::Scene> scene;
  Hexsphere* planet = nullptr;
  std::uint32_t mask = 0;
  tileprobe::StillGround ground;
};

TEST_F(StillGroundTest, NeverCallsClearARayTheWorldSeesHitAndAnswersMostClearOnes) {
  // Rays like the step probes' and wilder ones: near every tile's top, grazing, sunk a little,
  // along the surface and across it, over open, closed and raised tiles.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  int clearByWorld = 0, answered = 0, checked = 0;
  for (const auto& ref : planet->tiles) {
    for (int k = 0; k < 24; ++k) {
      const auto [top, up] = Above(*ref, 0.0f);
      glm::vec3 side(unit(random), unit(random), unit(random));
      side -= up * glm::dot(side, up);
      const glm::vec3 origin = top + side * 0.6f + up * (unit(random) * 0.06f + 0.03f);
      glm::vec3 direction = side + up * (unit(random) * 0.3f);
      if (k % 3 == 0) direction = glm::vec3(unit(random), unit(random), unit(random));
      if (glm::length(direction) < 1e-3f) continue;
      const float length = 0.05f + 0.25f * (unit(random) + 1.0f);
      const bool misses = Misses(origin, direction, length);
      const bool hits = RayHits(origin, direction, length);
      ++checked;
      if (!hits) ++clearByWorld;
      if (misses) ++answered;
      ASSERT_FALSE(misses && hits) << "tile " << ref->Object().Name() << " ray " << k;
    }
  }
  ASSERT_GT(checked, 1000);
  // Worth asking: most rays the world finds clear are answered without it.
  EXPECT_GT(answered * 2, clearByWorld) << answered << " of " << clearByWorld;
}

TEST_F(StillGroundTest, FollowsATileThatRisesAndTheCoverOfAClosedTile) {
  // Down onto the closed tile from above: its cover is in the way.
  Tile& closed = *planet->tiles[16];
  auto* hidden = closed.GetComponent<HiddenTile>();
  ASSERT_NE(hidden, nullptr);
  ASSERT_FALSE(hidden->Visibility()) << "the demo's first tile to open starts closed";
  const auto [over, up] = Above(closed, 1.0f);
  EXPECT_TRUE(RayHits(over, -up, 2.0f));
  EXPECT_FALSE(Misses(over, -up, 2.0f));

  // Down toward an open tile, stopping short of it: clear, until the tile rises into the ray.
  // (Rays that start inside a solid meet nothing, so this one starts above the raised top.)
  Tile& open = *planet->tiles[22];
  ASSERT_TRUE(!open.GetComponent<HiddenTile>() || open.GetComponent<HiddenTile>()->Visibility());
  const float height = open.ExtrudedHeight;
  const glm::vec3 before = open.FaceCenter();
  open.SetExtrusionHeight(height + 0.02f);
  const float rise = glm::distance(before, open.FaceCenter());
  open.SetExtrusionHeight(height);
  ASSERT_GT(rise, 0.05f);
  const glm::vec3 way = glm::normalize(before - Centre());
  const glm::vec3 from = before + way * (rise * 1.5f);
  EXPECT_FALSE(RayHits(from, -way, rise));
  EXPECT_TRUE(Misses(from, -way, rise));
  open.SetExtrusionHeight(height + 0.02f);
  EXPECT_TRUE(RayHits(from, -way, rise));
  EXPECT_FALSE(Misses(from, -way, rise));
  open.SetExtrusionHeight(height);
  EXPECT_TRUE(Misses(from, -way, rise));
}

TEST_F(StillGroundTest, AShapeMovingWithABodyOnTheTilesLayerLeavesEveryRayToTheWorld) {
  const auto [high, up] = Above(*planet->tiles[22], 2.0f);
  EXPECT_TRUE(Misses(high, up, 0.1f));
  engine::SceneObject* rock = scene->CreateObject("rock");
  rock->SetLayer(planet->tiles[22]->Object().Layer());
  rock->GetTransform().SetPosition(Centre() + glm::vec3(50.0f, 0.0f, 0.0f));
  rock->AddComponent<engine::CapsuleCollider>();
  rock->AddComponent<engine::Rigidbody>();
  scene->Frame(1.0f / 60.0f);
  EXPECT_FALSE(Misses(high, up, 0.1f));
}

TEST_F(StillGroundTest, RaysOfNoSenseAreLeftToTheWorld) {
  const auto [high, up] = Above(*planet->tiles[22], 2.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(Misses(glm::vec3(nan, 0.0f, 0.0f), up, 0.1f));
  EXPECT_FALSE(Misses(high, up, inf));
  EXPECT_FALSE(Misses(high, up, -1.0f));
  // Far away and enormous: through the planet it may hit, past it it surely misses.
  const glm::vec3 far = Centre() + glm::vec3(1e6f, 0.0f, 0.0f);
  EXPECT_FALSE(Misses(far, Centre() - far, 1e30f));
  EXPECT_TRUE(Misses(far, far - Centre(), 1e30f));
  EXPECT_TRUE(Misses(high, up, 0.1f));
}

TEST_F(StillGroundTest, TheWorldIsSyncedForAProbeWhenTheTilesLayerHasChangesWaiting) {
  engine::PhysicsWorld& world = scene->Physics();
  world.SyncTransforms();
  EXPECT_FALSE(world.SyncPendingOn(mask));
  // Something else moving (a unit's marker, a zone) waits for the step.
  engine::SceneObject* zone = scene->CreateObject("zone");
  zone->AddComponent<engine::CapsuleCollider>();
  world.SyncTransforms();
  zone->GetTransform().SetPosition(Centre() + glm::vec3(0.0f, 40.0f, 0.0f));
  EXPECT_TRUE(world.SyncPendingOn(engine::Layers::kAll));
  EXPECT_FALSE(world.SyncPendingOn(mask));
  // Moved onto the tiles' layer while it waits, it is theirs to wait for; gone, it is nobody's.
  zone->SetLayer(engine::Layers::NameToLayer("Tiles"));
  EXPECT_TRUE(world.SyncPendingOn(mask));
  zone->GetComponent<engine::CapsuleCollider>()->SetEnabled(false);
  EXPECT_FALSE(world.SyncPendingOn(engine::Layers::kAll));
  // A tile changed by code is synced before the probe looks, and the probe sees it.
  Tile& open = *planet->tiles[22];
  const glm::vec3 before = open.FaceCenter();
  const glm::vec3 way = glm::normalize(before - Centre());
  open.SetExtrusionHeight(open.ExtrudedHeight + 0.02f);
  EXPECT_TRUE(world.SyncPendingOn(mask));
  const float rise = glm::distance(before, open.FaceCenter());
  EXPECT_FALSE(Misses(before + way * (rise * 1.5f), -way, rise));
  EXPECT_FALSE(world.SyncPendingOn(mask));
}

}  // namespace
