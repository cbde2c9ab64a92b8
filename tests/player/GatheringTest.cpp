// The character gathering and fighting through its locator zone and its tool's hit window.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "engine/log/Log.h"
#include "player/InteractFixture.h"

using namespace interacttest;
using R = ResourceType;
using W = WeaponType;

namespace {

class Gathering : public InteractFixture {
 protected:
  /// Every change of a count, as the difference to the value before.
  std::vector<int>& Follow(R type) {
    auto& log = gains.emplace_back();
    int* last = &lastValues.emplace_back(Held(type));
    Inv().GetResourcesByType(type).SubscribeValueChanged([&log, last](int v) {
      log.push_back(v - *last);
      *last = v;
    });
    return log;
  }
  std::deque<std::vector<int>> gains;  // deques: references to entries stay valid
  std::deque<int> lastValues;
};

}  // namespace

TEST_F(Gathering, WalkingUpToATreeDrawsTheAxeAndEachSwingYieldsTheLevelDifference) {
  ResourceController* tree = nullptr;
  Build([&] { tree = MakeSource("Tree", {0.3f, 0, 2.0f}, R::Wood, 1); });
  Inv().SetWeaponLevel(W::Axe, 3);
  std::vector<int>& wood = Follow(R::Wood);
  int swings = 0;
  hero->unit.events->SubscribeOnAttack([&] { ++swings; });
  Run(0.7);  // the tree grows in
  EXPECT_FALSE(P().isAttack);

  steering.v = 1.0f;  // walks up until the trunk stops it
  Run(1.0);
  steering.v = 0.0f;
  ASSERT_EQ(P().observedResources.size(), 1u);
  EXPECT_TRUE(Shows(W::Axe));
  EXPECT_EQ(InHand()->Level(), 3);
  EXPECT_TRUE(P().isAttack);
  Run(3.0);

  ASSERT_GE(wood.size(), 3u);
  for (int gain : wood) EXPECT_EQ(gain, 2) << "max(3 - 1, 1) per hit";
  EXPECT_LE(static_cast<int>(wood.size()), swings);
  EXPECT_GE(static_cast<int>(wood.size()), swings - 1) << "every swing but one still in progress connects";
  EXPECT_FLOAT_EQ(tree->Capacity(), 100.0f - static_cast<float>(Held(R::Wood)));

  Teleport({0, 0, -3.0f});
  Run(0.1);
  EXPECT_TRUE(P().observedResources.empty());
  EXPECT_FALSE(P().isAttack);
  EXPECT_FALSE(InHand()->Visibility());
  const int gathered = Held(R::Wood);
  Run(1.0);
  EXPECT_EQ(Held(R::Wood), gathered);
}

TEST_F(Gathering, APickAtStoneAndIronBreaksOnlyTheStone) {
  ResourceController* stone = nullptr;
  ResourceController* iron = nullptr;
  Build([&] {
    stone = MakeSource("Rock", {0.2f, 0, 0.9f}, R::Stone, 1, 100.0f, {0.2f, 2.0f, 0.6f});
    iron = MakeSource("Ore", {0.4f, 0, 0.9f}, R::Iron, 1, 100.0f, {0.2f, 2.0f, 0.6f});
  });
  Inv().SetWeaponLevel(W::Pick, 2);  // no axe: the ore's tool is not owned
  std::vector<int>& stones = Follow(R::Stone);
  std::vector<int>& ores = Follow(R::Iron);
  Run(3.0);

  EXPECT_EQ(P().observedResources.size(), 2u);
  EXPECT_TRUE(Shows(W::Pick)) << "taking the unowned axe leaves the pick in hand";
  ASSERT_GE(stones.size(), 2u);
  for (int gain : stones) EXPECT_EQ(gain, 1);
  EXPECT_TRUE(ores.empty());
  EXPECT_FLOAT_EQ(iron->Capacity(), 100.0f);
  EXPECT_LT(stone->Capacity(), 100.0f);
}

TEST_F(Gathering, AnEnemyNearKeepsTheSwordAndItsDeathHandsTheTreeTheAxe) {
  std::unique_ptr<unitfixture::Foe> foe;
  Build([&] {
    engine::SceneObject* home = scene->CreateObject("Home");
    home->GetTransform().SetPosition({0, 0, 0.6f});
    foe = unitfixture::BuildEnemy(*scene, *home, {0, 0, 0.6f}, {0, 1, 0}, 0, 0.5f);
    foe->enemy->fullHP = 12;
    // Stands its ground: neither shoves the character off the tree nor is knocked out of reach.
    foe->unit.movement->speed = 0.0f;
    foe->unit.rb->SetKinematic(true);
    MakeSource("Tree", {-0.75f, 0, 0.5f}, R::Wood, 1, 100.0f, {0.6f, 2.0f, 0.6f});
    Inv().SetWeaponLevel(W::Sword, 2);  // before the first step brings the enemy near
    Inv().SetWeaponLevel(W::Axe, 1);
  });
  std::vector<int> enemyHp;
  foe->enemy->SubscribeHPChange([&](int v) { enemyHp.push_back(v); });
  Run(0.02);
  EXPECT_TRUE(Shows(W::Sword));
  EXPECT_EQ(P().watcherEnemies.size(), 1u);
  EXPECT_TRUE(hero->bar->Shown());

  Run(0.7);  // the tree has grown into reach: the sword stays
  ASSERT_EQ(P().observedResources.size(), 1u);
  EXPECT_TRUE(Shows(W::Sword));

  // Three hits of 4 kill the enemy, which is parked far away and so leaves the zone.
  for (int i = 0; i < 200 && foe->enemy->GetCurrentHP() > 0; ++i) scene->Frame(0.02f);
  EXPECT_EQ(enemyHp, (std::vector<int>{8, 4, 0}));
  Run(0.04);
  EXPECT_TRUE(P().observedEnemies.empty());
  EXPECT_TRUE(P().watcherEnemies.empty());
  EXPECT_TRUE(Shows(W::Axe));
  EXPECT_TRUE(P().isAttack);
  EXPECT_EQ(P().observedResources.size(), 1u) << "taken up again at the end";
}

TEST_F(Gathering, TaggedCollidersWithoutTheirComponentAreSkippedWithAnError) {
  Build();
  Inv().SetWeaponLevel(W::Axe, 1);
  Inv().AddResourceByType(R::Wood, 10);
  engine::ScopedMemoryLog log;
  for (const std::string tag : {"Resource", "InputPlace", "NPC", "CraftStation", "Water"}) {
    engine::SceneObject* bare = scene->CreateObject("Bare " + tag);
    bare->SetTag(tag);
    bare->GetTransform().SetPosition({0, 1, 0.8f});
    bare->AddComponent<engine::SphereCollider>()->SetTrigger(true);
  }
  Run(0.1);
  Teleport({0, 0, -5});
  Run(0.1);
  for (const char* tag : {"Resource", "InputPlace", "NPC", "CraftStation", "Water"})
    EXPECT_EQ(log->CountStartingWith(std::string("[error] Player: Bare ") + tag + " is tagged " + tag), 1) << tag;
  EXPECT_TRUE(P().observedResources.empty());
  EXPECT_FALSE(P().isAttack);
  EXPECT_FALSE(P().isInInputPlace);
  EXPECT_FALSE(hero->unit.movement->InWater());
  EXPECT_EQ(P().currentMachine, nullptr);
  EXPECT_EQ(Held(R::Wood), 10);
  EXPECT_EQ(P().GetCurrentHP(), 100);
}
