/*
 * Checks the path from a weapon's asset to a reported hit. A kind and a level form an asset path,
 * the parsed config names a prefab with its offset, and the switcher hangs the built weapon under
 * the hand and decides whether to reuse or replace it. The last test leaves the assets out and
 * builds a blade by hand, to see which touched objects reach its damage subscribers. Objects
 * replaced by the switcher go away only when a frame runs, so child counts are read after one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combat/Weapon.h"
#include "combat/WeaponConfig.h"
#include "combat/WeaponSwitcher.h"
#include "core/Constants.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "player/UnitFixture.h"

using engine::Scene;
using engine::SceneObject;

namespace {

/// A thing that can be hit, of any kind.
class Dummy : public engine::Component, public Entity {
 public:
  explicit Dummy(EntityType type) : type_(type) {}
  // Does nothing with the hit, because the test using this class looks only at which entities are
  // reported.
  int TakeHit(Weapon&) override { return 0; }
  EntityType GetEntityType() const override { return type_; }
  int GetFullHP() const override { return 1; }
  int GetCurrentHP() const override { return 1; }
  void SubscribeHPChange(engine::Callback<int>) override {}
  void UnsubscribeHPChange(const engine::Callback<int>&) override {}

 private:
  EntityType type_;
};

}  // namespace

TEST(WeaponConfig, LoadsEachShippedKindAndLevelFromTheGameAssets) {
  unitfixture::GameAssets assets;
  EXPECT_EQ(WeaponConfig::PathFor(WeaponType::Axe, 2), "Configs/Weapons/Axe_2");
  for (WeaponType type : kAllWeaponTypes) {
    for (int level = 1; level <= 5; ++level) {
      auto config = WeaponConfig::Load(WeaponConfig::PathFor(type, level));
      ASSERT_NE(config, nullptr) << WeaponConfig::PathFor(type, level);
      ASSERT_NE(config->weapon, nullptr);
    }
  }
  // An asset that does not exist gives null, while a malformed one throws, as the next test shows.
  // Callers have to handle the two cases apart.
  EXPECT_EQ(WeaponConfig::Load("Configs/Weapons/Axe_0"), nullptr);
  EXPECT_EQ(WeaponConfig::Load("Configs/Weapons/Sword_99"), nullptr);
}

TEST(WeaponConfig, RefusesMalformedAssets) {
  // In turn: a root that is no object, a prefab path for an unknown kind, a position with two
  // numbers instead of three, and text that breaks off.
  for (const char* text : {"[1,2]", "{\"weapon\":\"Prefabs/Weapons/Bow\"}",
                           "{\"weapon\":\"Prefabs/Weapons/Axe\",\"position\":[1,2]}", "{"}) {
    EXPECT_THROW(WeaponConfig::Parse(text), std::invalid_argument) << text;
  }
  auto ok = WeaponConfig::Parse(R"({"weapon":"Prefabs/Weapons/Pick","position":[0,1,2],"rotation":[0,90,0]})");
  EXPECT_EQ(ok->position, glm::vec3(0, 1, 2));
  EXPECT_EQ(ok->rotation, glm::vec3(0, 90, 0));
}

class WeaponSwitcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hand = scene.CreateObject("hand");
    // The switcher sits on its own object, apart from the hand, so a weapon found under the hand
    // got there through weaponSpawn. That field has to be set before the first SetWeapon.
    switcher = scene.CreateObject("unit")->AddComponent<WeaponSwitcher>();
    switcher->weaponSpawn = hand;
  }
  unitfixture::GameAssets assets;
  Scene scene;
  SceneObject* hand = nullptr;
  WeaponSwitcher* switcher = nullptr;
};

TEST_F(WeaponSwitcherTest, SameKindAndLevelShowsTheHeldObjectAgain) {
  Weapon* axe = switcher->SetWeapon(WeaponType::Axe, 1);
  ASSERT_NE(axe, nullptr);
  EXPECT_EQ(axe->GetWeaponType(), WeaponType::Axe);
  EXPECT_EQ(axe->Level(), 1);
  EXPECT_EQ(axe->Object().Parent(), hand);
  auto config = WeaponConfig::Load("Configs/Weapons/Axe_1");
  EXPECT_EQ(axe->GetTransform().LocalPosition(), config->position);
  EXPECT_TRUE(engine::math::SameRotation(axe->GetTransform().LocalRotation(), engine::math::Euler(config->rotation)));
  switcher->HideWeapon();
  EXPECT_FALSE(axe->Visibility());
  EXPECT_EQ(switcher->SetWeapon(WeaponType::Axe, 1), axe);
  EXPECT_TRUE(axe->Visibility());
  // Still one child: the second SetWeapon showed the hidden axe again instead of building another
  // beside it.
  EXPECT_EQ(hand->GetTransform().ChildCount(), 1);
}

TEST_F(WeaponSwitcherTest, OtherKindOrLevelReplacesTheObjectAndAMissingConfigLeavesNothing) {
  Weapon* axe = switcher->SetWeapon(WeaponType::Axe, 1);
  // The Ref turns false once its object is destroyed, which a raw pointer could not tell.
  engine::Ref<Weapon> old = axe;
  Weapon* pick = switcher->SetWeapon(WeaponType::Pick, 1);
  ASSERT_NE(pick, nullptr);
  EXPECT_NE(pick, axe);
  EXPECT_EQ(pick->GetWeaponType(), WeaponType::Pick);
  scene.Frame(0.02f);
  EXPECT_FALSE(old);  // destroyed at the end of the frame
  Weapon* better = switcher->SetWeapon(WeaponType::Pick, 2);
  ASSERT_NE(better, nullptr);
  EXPECT_EQ(better->Level(), 2);

  // A failed switch does not fall back to the level 2 pick. The current weapon becomes null at
  // once, and the pick leaves the hand with the next frame.
  EXPECT_EQ(switcher->SetWeapon(WeaponType::Sword, 42), nullptr);
  EXPECT_EQ(switcher->CurrentWeapon(), nullptr);
  scene.Frame(0.02f);
  EXPECT_EQ(hand->GetTransform().ChildCount(), 0);
}

TEST(Weapon, ReportsTaggedEntitiesItsOpenTriggerTouchesAndNothingWhileHidden) {
  Scene scene;
  Weapon* weapon = nullptr;
  struct Target {
    const char* tag;
    EntityType kind;
    bool hasEntity;
    bool reported;
  };
  // The last three must stay unreported: the first has a known tag but no entity, the second an
  // entity under a tag that is not accepted, and the third a Resource tag on an entity of kind
  // Enemy.
  const std::vector<Target> targets = {
      {"Resource", EntityType::Resource, true, true}, {"Enemy", EntityType::Enemy, true, true},
      {"Player", EntityType::Player, true, true},     {"Enemy", EntityType::Enemy, false, false},
      {"NPC", EntityType::Enemy, true, false},        {"Resource", EntityType::Enemy, true, false},
  };
  std::vector<Entity*> expected;
  scene.Build([&] {
    float x = 0.0f;
    for (const Target& t : targets) {
      SceneObject* o = scene.CreateObject(std::string(t.tag) + std::to_string(static_cast<int>(x)));
      o->SetTag(t.tag);
      o->GetTransform().SetPosition({x, 0, 0});
      o->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
      if (t.hasEntity) {
        auto* d = o->AddComponent<Dummy>(t.kind);
        if (t.reported) expected.push_back(d);
      }
      x += 1.0f;
    }
    SceneObject* w = scene.CreateObject("blade");
    // The spheres stand at x = 0 to 5. A box 6 long centred on 2.5 reaches from -0.5 to 5.5, so it
    // touches all six and only tag and entity decide what is reported.
    w->GetTransform().SetPosition({2.5f, 0, 0});
    auto* box = w->AddComponent<engine::BoxCollider>();
    box->SetSize({6.0f, 0.2f, 0.2f});
    box->SetTrigger(true);
    box->SetEnabled(false);
    weapon = w->AddComponent<Weapon>();
  });
  std::vector<Entity*> touched;
  weapon->SubscribeOnDamageEntity([&](Entity& e) { touched.push_back(&e); });
  scene.Frame(0.02f);
  EXPECT_TRUE(touched.empty());  // the hit window is closed

  weapon->EnableCollider();
  scene.Frame(0.02f);
  // Comparing whole vectors also checks that each entity is reported once and in the order of the
  // table.
  EXPECT_EQ(touched, expected);
  // A frame with the box closed ends the old contacts, so that silence in the hidden case below
  // cannot come from contacts that were already reported.
  weapon->DisableCollider();
  scene.Frame(0.02f);

  touched.clear();
  weapon->SetVisibility(false);
  weapon->EnableCollider();
  scene.Frame(0.02f);
  EXPECT_TRUE(touched.empty());
}
