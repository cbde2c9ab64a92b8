/*
 * Exercises a harvestable source from hit to regrowth, and the spawner that places such objects.
 * The fixture builds a tree with a whole model, four piece groups, a tool and a trigger zone.
 * Tests hit the tree or set its capacity directly, then read the results from its pieces, its
 * popups and chips, the zone's contact counts and a recording haptics device. Stock falls at once
 * on a hit, while animation, trigger contacts and regrowth need frames, so timed checks come after
 * Run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "combat/Weapon.h"
#include "core/Haptics.h"
#include "engine/assets/Assets.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "engine/services/HapticsService.h"
#include "engine/services/Random.h"
#include "inventory/ResourceController.h"
#include "inventory/ResourceSpawner.h"
#include "inventory/ResourcesHelper.h"
#include "inventory/SpriteAndTextPopup.h"
#include "player/Player.h"

using engine::Scene;
using engine::SceneObject;
using engine::Template;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The source fills in the popup's text and icon, so both must be wired up here.
Template PopupTemplate() {
  return Template("Popup", [](SceneObject& root) {
    auto* popup = root.AddComponent<SpriteAndTextPopup>();
    popup->resourceText = root.AddComponent<engine::TextLabel>();
    popup->iconImage = root.AddComponent<engine::SpriteRenderer>();
  });
}

/// Counts the trigger contacts of a zone with trigger spheres tagged "Resource".
class ResourceZone : public engine::Component {
 public:
  int enters = 0;
  int exits = 0;

 protected:
  void OnTriggerEnter(engine::Collider& other) override {
    if (Counts(other)) ++enters;
  }
  void OnTriggerExit(engine::Collider& other) override {
    if (Counts(other)) ++exits;
  }

 private:
  // The tree also carries a box collider under the same tag. Accepting spheres only keeps that box
  // from being counted as a second contact.
  static bool Counts(engine::Collider& other) {
    return other.Object().CompareTag("Resource") && dynamic_cast<engine::SphereCollider*>(&other);
  }
};

// A tree with a whole model and four piece groups of one piece each, a tool, and a zone that
// overlaps the tree's trigger sphere the way the character's locator would.
class ResourceSourceTest : public ::testing::Test {
 protected:
  // Assets, the ResourcesHelper caches, the random seed and the current haptics device are all
  // static, so each test starts by setting them afresh. The chip template has to be registered
  // before the first hit asks for it.
  void SetUp() override {
    engine::Random::Seed(3);
    engine::Assets::Clear();
    ResourcesHelper::ClearCaches();
    engine::Assets::Register("Prefabs/Resources_min/Wood",
                             std::make_shared<const Template>("Wood chip", [](SceneObject&) {}));
    engine::HapticsService::SetCurrent(&device);
  }
  void TearDown() override {
    // The service holds a pointer to a member of this fixture, so it is detached before the
    // fixture is destroyed.
    engine::HapticsService::SetCurrent(nullptr);
    engine::Assets::Clear();
    ResourcesHelper::ClearCaches();
  }

  // Called by each test rather than from SetUp, because level and stock differ. The source has
  // full stock and has finished growing when this returns.
  void Build(int sourceLevel, float stock) {
    scene.Build([&] {
      scene.CreateObject("Haptics")->AddComponent<Haptics>();
      SceneObject* tree = scene.CreateObject("Tree");
      tree->SetTag("Resource");
      auto* sphere = tree->AddComponent<engine::SphereCollider>();
      sphere->SetTrigger(true);
      sphere->SetCenter({0, 1, 0});
      source = tree->AddComponent<ResourceController>();
      source->volume = tree->AddComponent<engine::BoxCollider>();
      source->volume->SetCenter({0, 0.5f, 0});
      source->level = sourceLevel;
      source->capacity = stock;
      source->holderTextPrefab = PopupTemplate();
      // Three distinct values, so that the haptics check can tell intensity from sharpness if the
      // two were swapped.
      source->amplitude = 0.4f;
      source->freq = 0.6f;
      source->duration = 0.05f;
      source->fullModel = scene.CreateObject("Model", &tree->GetTransform());
      // A group's position in `pices` matters: the highest index breaks off first and group 0
      // last.
      for (int i = 0; i < 4; ++i) {
        SceneObject* group = scene.CreateObject("Group " + std::to_string(i), &tree->GetTransform());
        SceneObject* piece = scene.CreateObject("Piece " + std::to_string(i), &group->GetTransform());
        piece->GetTransform().SetLocalPosition({0.1f * static_cast<float>(i), 0.5f, 0});
        piece->AddComponent<engine::Rigidbody>();
        piece->AddComponent<engine::MeshCollider>();
        source->pices.emplace_back(group->AddComponent<PiceController>());
      }
      SceneObject* hand = scene.CreateObject("Tool");
      hand->GetTransform().SetPosition({2, 1, 0});
      tool = hand->AddComponent<Weapon>();
      SceneObject* locator = scene.CreateObject("Locator");
      // Set 0.8 to the side of the tree's sphere, at the same height, so the two overlap only when
      // the tree is near full size. Contacts therefore follow its growing and emptying.
      locator->GetTransform().SetPosition({0.8f, 1, 0});
      auto* ball = locator->AddComponent<engine::SphereCollider>();
      ball->SetTrigger(true);
      zone = locator->AddComponent<ResourceZone>();
    });
    // The tree grows in from a small scale. Without this wait the zone would not have registered
    // its first enter, and the tests would start in mid-animation.
    Run(0.7f);  // the appearing animation
  }

  void Run(float seconds) {
    // Steps whole frames and may overshoot by up to one, so the time checks leave more room than
    // that.
    for (float t = 0; t < seconds; t += kFrame) scene.Frame(kFrame);
  }
  int Hit(int toolLevel) {
    // The tool is set up again on each call, so one test can hit with different levels.
    tool->Init(WeaponType::Axe, toolLevel);
    return source->TakeHit(*tool);
  }
  bool Thrown(int group) const {
    auto& piece = source->pices[static_cast<std::size_t>(group)]->picesList.at(0);
    // A thrown piece has left its group and is moved by physics. Both must hold: a piece still
    // attached or still kinematic has not been thrown.
    return piece->GetTransform().Parent() == nullptr && !piece->IsKinematic();
  }
  bool GroupShown(int group) const { return source->pices[static_cast<std::size_t>(group)]->Object().ActiveSelf(); }
  std::vector<std::string> PopupTexts() const {
    std::vector<std::string> texts;
    // Popups already marked for destruction are skipped, since they can still be listed in the
    // scene.
    for (SceneObject* o : scene.AllObjects())
      if (auto* p = o->GetComponent<SpriteAndTextPopup>(); p && !o->IsDestroying()) texts.push_back(p->ResourceText()->Text());
    return texts;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (SceneObject* o : scene.AllObjects()) n += (o->Name() == name && !o->IsDestroying()) ? 1 : 0;
    return n;
  }

  // Declared before the scene and so destroyed after it: whatever the scene tears down can still
  // reach the device.
  engine::NoHaptics device;
  Scene scene{"sources"};
  ResourceController* source = nullptr;
  Weapon* tool = nullptr;
  ResourceZone* zone = nullptr;
};

}  // namespace

TEST(ResourceController, StockLevelIndexOfAFraction) {
  struct Case {
    float p;
    int index;
  };
  // Each bound belongs to the lower step: above 0.75 gives 4, above 0.5 gives 3, above 0.25 gives
  // 2, above 0.01 gives 1, anything else 0. So 0.76 is 4 but 0.75 is 3, and a negative fraction
  // gives 0 rather than a negative index.
  for (const Case& c : {Case{1.0f, 4}, Case{0.76f, 4}, Case{0.75f, 3}, Case{0.51f, 3}, Case{0.5f, 2}, Case{0.25f, 1},
                        Case{0.011f, 1}, Case{0.01f, 0}, Case{0.0f, 0}, Case{-1.0f, 0}})
    EXPECT_EQ(ResourceController::GetIndexByPercent(c.p), c.index) << c.p;
}

TEST_F(ResourceSourceTest, HundredHitsBreakItAtEachThresholdEmptyItAndItGrowsBack) {
  Build(1, 100.0f);
  ASSERT_EQ(zone->enters, 1);
  ASSERT_EQ(zone->exits, 0);
  EXPECT_TRUE(source->fullModel->ActiveSelf());
  for (int g = 0; g < 4; ++g) EXPECT_FALSE(GroupShown(g));

  // 100 - 25 = 75, a fraction of exactly 0.75, which is index 3: group 3 goes.
  for (int i = 0; i < 25; ++i) ASSERT_EQ(Hit(1), 1);
  EXPECT_FLOAT_EQ(source->Capacity(), 75.0f);
  EXPECT_TRUE(Thrown(3));
  EXPECT_FALSE(Thrown(2));
  EXPECT_TRUE(source->fullModel->ActiveSelf()) << "still whole at exactly 75 %";

  // The 26th hit leaves 74. Only now does the whole model give way to the remaining groups, one
  // hit after the first group was thrown.
  EXPECT_EQ(Hit(1), 1);
  EXPECT_FALSE(source->fullModel->ActiveSelf());
  for (int g = 0; g < 3; ++g) EXPECT_TRUE(GroupShown(g));

  // 74 - 24 = 50 is index 2, so group 2 goes. The next 25 hits reach 25, index 1, and group 1
  // goes.
  for (int i = 0; i < 24; ++i) Hit(1);
  EXPECT_TRUE(Thrown(2));
  EXPECT_FALSE(Thrown(1));
  for (int i = 0; i < 25; ++i) Hit(1);
  EXPECT_TRUE(Thrown(1));
  EXPECT_FALSE(Thrown(0));
  for (int i = 0; i < 24; ++i) Hit(1);  // stock 1 is 1 %: the last group goes
  EXPECT_TRUE(Thrown(0));
  EXPECT_EQ(Hit(1), 1);
  EXPECT_FLOAT_EQ(source->Capacity(), 0.0f);
  EXPECT_EQ(Hit(1), 0);
  // An empty source yields nothing, however strong the tool.
  EXPECT_EQ(Hit(9), 0);

  Run(0.1f);
  EXPECT_EQ(zone->exits, 1) << "an empty source leaves the locator's reach";
  // Brings the time since it was emptied to about 4.8 s, just short of regrowth. The next 0.3 s
  // carries it past 5 s, so together the two checks pin the delay from both sides.
  Run(4.7f);
  EXPECT_FLOAT_EQ(source->Capacity(), 0.0f);
  Run(0.3f);
  EXPECT_FLOAT_EQ(source->Capacity(), 100.0f);
  EXPECT_TRUE(source->fullModel->ActiveSelf());
  EXPECT_LT(source->GetTransform().LocalScale().x, 0.1f) << "pops in again";
  for (int g = 0; g < 4; ++g) {
    EXPECT_FALSE(GroupShown(g));
    // Regrowth must undo the throw completely: each piece is back under its group and kinematic,
    // and its group is hidden behind the whole model.
    EXPECT_FALSE(Thrown(g));
  }
  // The stock is full again but the tree is still tiny, so the zone has not met it a second time
  // yet.
  EXPECT_EQ(zone->enters, 1);
  Run(0.7f);
  EXPECT_EQ(source->GetTransform().LocalScale(), glm::vec3(1.0f));
  EXPECT_EQ(zone->enters, 2) << "back within reach once grown";
  EXPECT_EQ(Hit(1), 1);
}

// One hit and all it should cause. `yield` is both the returned amount and the number of chips
// that fly; `left` is the stock afterwards.
struct HitCase {
  const char* what;
  int sourceLevel;
  float stock;
  int toolLevel;
  int yield;
  std::string popup;
  float left;
};

class ResourceHitYield : public ResourceSourceTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(ResourceHitYield, YieldPopupCopiesStockAndHaptics) {
  const HitCase& c = GetParam();
  Build(c.sourceLevel, c.stock);
  EXPECT_EQ(Hit(c.toolLevel), c.yield);
  // Comparing the whole list also demands that there is just one popup, even when the hit is
  // refused.
  EXPECT_EQ(PopupTexts(), std::vector<std::string>{c.popup});
  EXPECT_EQ(Count("Wood chip"), c.yield);
  EXPECT_FLOAT_EQ(source->Capacity(), c.left);
  // A refused hit is not felt: the device plays only when something was gained.
  EXPECT_EQ(device.played, c.yield > 0 ? 1 : 0);
  if (c.yield > 0) {
    EXPECT_FLOAT_EQ(device.lastIntensity, 0.4f);
    EXPECT_FLOAT_EQ(device.lastSharpness, 0.6f);
    EXPECT_EQ(device.lastPreset, engine::HapticPreset::Success);
  }
}

// Equal levels give 1 and a tool three levels higher gives 3. That same hit on a stock of 2 gives
// 2, because the yield is capped by what is left. A tool below the source's level takes nothing
// and names the level needed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceHitYield,
    ::testing::Values(HitCase{"level-4 tool on a level-1 source", 1, 100.0f, 4, 3, "+3", 97.0f},
                      HitCase{"hit worth more than the stock", 1, 2.0f, 4, 2, "+2", 0.0f},
                      HitCase{"tool below the source's level", 2, 100.0f, 1, 0, "Need level 2", 100.0f},
                      HitCase{"tool at the source's level", 2, 100.0f, 2, 1, "+1", 99.0f}));

TEST_F(ResourceSourceTest, OneHitFromEightyToTwentyPercentThrowsThreeGroups) {
  Build(1, 100.0f);
  source->SetCapacity(80.0f);
  for (int g = 0; g < 4; ++g) EXPECT_FALSE(Thrown(g));
  // 0.8 is index 4 and 0.2 is index 1, so one change crosses three bounds. The groups in between
  // must be thrown too, not just the one at the new index.
  source->SetCapacity(20.0f);
  EXPECT_FALSE(Thrown(0));
  EXPECT_TRUE(Thrown(1));
  EXPECT_TRUE(Thrown(2));
  EXPECT_TRUE(Thrown(3));
  // A thrown piece shrinks away and is put to rest.
  auto& piece = source->pices[3]->picesList.at(0);
  Run(3.2f);
  EXPECT_FALSE(piece->Object().ActiveSelf());
  EXPECT_TRUE(piece->IsKinematic());
}

TEST_F(ResourceSourceTest, HasNoHitPoints) {
  Build(1, 10.0f);
  EXPECT_EQ(source->GetEntityType(), EntityType::Resource);
  // A source is worn down by its stock, not by hit points, so callers that handle entities in
  // general must check the type before asking for HP. Even unsubscribing throws.
  EXPECT_THROW(source->GetFullHP(), std::logic_error);
  EXPECT_THROW(source->GetCurrentHP(), std::logic_error);
  EXPECT_THROW(source->SubscribeHPChange([](int) {}), std::logic_error);
  EXPECT_THROW(source->UnsubscribeHPChange([](int) {}), std::logic_error);
}

TEST(ResourceSpawner, PlacesItsCopyOnceUnderItsTileAndTheCharacterAsARootWithItsRevivalTile) {
  Scene scene{"spawn"};
  ResourceSpawner* rock = nullptr;
  ResourceSpawner* onStart = nullptr;
  ResourceSpawner* character = nullptr;
  SceneObject* tile = nullptr;
  scene.Build([&] {
    tile = scene.CreateObject("Tile 7");
    tile->GetTransform().SetPosition({0, 5, 0});
    SceneObject* a = scene.CreateObject("spawner rock", &tile->GetTransform());
    a->GetTransform().SetLocalPosition({1, 0, 0});
    rock = a->AddComponent<ResourceSpawner>();
    rock->resource = Template("Rock", [](SceneObject&) {});
    SceneObject* b = scene.CreateObject("spawner start", &tile->GetTransform());
    onStart = b->AddComponent<ResourceSpawner>();
    onStart->resource = Template("Bush", [](SceneObject&) {});
    onStart->initOnStart = true;
    SceneObject* c = scene.CreateObject("spawner player", &tile->GetTransform());
    c->GetTransform().SetLocalPosition({0, 0, 2});
    character = c->AddComponent<ResourceSpawner>();
    character->resource = Template("Hero", [](SceneObject& root) { root.AddComponent<Player>(); });
    character->isPlayer = true;
  });
  // One frame gives initOnStart its chance: Bush appears by itself, while Rock waits for an
  // explicit Spawn.
  scene.Frame(kFrame);
  ASSERT_NE(scene.Find("Bush"), nullptr);
  EXPECT_EQ(scene.Find("Bush")->Parent(), tile);
  EXPECT_EQ(scene.Find("Rock"), nullptr);

  rock->Spawn();
  // The second call must do nothing. Find returns a single object and would not reveal a
  // duplicate, so the copies are counted by name.
  rock->Spawn();
  int rocks = 0;
  for (SceneObject* o : scene.AllObjects()) rocks += o->Name() == "Rock" ? 1 : 0;
  EXPECT_EQ(rocks, 1);
  SceneObject* copy = scene.Find("Rock");
  EXPECT_EQ(copy->Parent(), tile);
  // The copy takes the spawner's place, the tile's (0, 5, 0) plus the offset (1, 0, 0), but hangs
  // under the tile rather than under the spawner.
  EXPECT_LT(glm::distance(copy->GetTransform().Position(), glm::vec3(1, 5, 0)), 1e-5f);

  character->Spawn();
  SceneObject* hero = scene.Find("Hero");
  ASSERT_NE(hero, nullptr);
  // The character becomes a root and so does not depend on the tile for its transform. It keeps
  // the tile only as its spawnPoint.
  EXPECT_EQ(hero->Parent(), nullptr);
  EXPECT_LT(glm::distance(hero->GetTransform().Position(), glm::vec3(0, 5, 2)), 1e-5f);
  EXPECT_EQ(hero->GetComponent<Player>()->spawnPoint.Get(), tile);
}
