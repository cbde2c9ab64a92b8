/*
 * Drives one enemy against one character through chasing, attacking, being hit, dying and
 * reappearing, first on flat ground and then on a generated planet. Tests steer the fight by
 * placing the character inside or outside the enemy's zones and letting time pass. They then read
 * the enemy's input target, which is either the character or the home object, along with its
 * animator flags, bar and health reports. The flat tests must call Make first, since it builds the
 * scene that the other fixture members point into.
 */
#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/UnitFixture.h"

using engine::Scene;
using engine::SceneObject;
using namespace unitfixture;

namespace {

/// A flat world with the character at the origin facing +z and one enemy whose home is `home`.
class EnemyTest : public ::testing::Test {
 protected:
  // Can be called repeatedly in one test: each call destroys the previous scene and replaces both
  // fighters, so subscriptions and pointers must be taken anew. The three tools get different
  // levels so that damage can be traced to the level it came from.
  void Make(const glm::vec3& homeFeet, int enemyLevel, float watchRadius = 3.0f) {
    world = std::make_unique<Scene>();
    Scene& scene = *world;
    scene.Build([&] {
      BuildFlatWorld(scene);
      hero = BuildCharacter(scene, {0, 0, 0});
      home = scene.CreateObject("Home tile");
      home->GetTransform().SetPosition(homeFeet);
      foe = BuildEnemy(scene, *home, homeFeet, {0, 1, 0}, enemyLevel, watchRadius);
    });
    hero->player->GetInventory().SetWeaponLevel(WeaponType::Sword, 2);
    hero->player->GetInventory().SetWeaponLevel(WeaponType::Axe, 3);
    hero->player->GetInventory().SetWeaponLevel(WeaponType::Pick, 1);
    world->Frame(0.02f);  // everything started
  }
  // Height is dropped because a unit's root sits one above its feet while the home object lies at
  // ground level: an enemy at (0, 1, 2.5) over a home at (0, 0, 2.5) counts as 0 away.
  float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = a - b;
    d.y = 0.0f;
    return glm::length(d);
  }

  // Members are destroyed from the bottom up, so the scene goes before the assets and the haptics
  // probe declared above it.
  HapticsProbe haptics;
  GameAssets assets;
  std::unique_ptr<Scene> world;
  std::unique_ptr<Character> hero;
  SceneObject* home = nullptr;
  std::unique_ptr<Foe> foe;
};

}  // namespace

TEST_F(EnemyTest, ChasesIntoItsWatchZoneAttacksInItsLocatorZoneAndWalksBackHome) {
  Make({0, 0, 2.5f}, 1);
  // At 2.5 away the character is inside the watch radius of 3 but not yet within attack reach, so
  // the target is set while the attack flag is still off.
  Advance(*world, 0.1);
  EXPECT_EQ(foe->input->target.Get(), hero->unit.root);
  EXPECT_TRUE(foe->bar->Visibility());
  EXPECT_FALSE(foe->unit.animator->GetBool("Attack"));
  Advance(*world, 2.0);
  EXPECT_TRUE(foe->unit.animator->GetBool("Attack"));  // reached the character
  EXPECT_TRUE(foe->sword->Visibility());
  EXPECT_LT(FlatDistance(foe->unit.root->GetTransform().Position(), {0, 0, 0}), 1.2f);

  // The character vanishes far away: the enemy sheathes its sword and goes home.
  hero->unit.root->GetTransform().SetPosition({25, 1, 25});
  Advance(*world, 0.1);
  EXPECT_FALSE(foe->unit.animator->GetBool("Attack"));
  EXPECT_FALSE(foe->sword->Visibility());
  EXPECT_FALSE(foe->bar->Visibility());
  EXPECT_EQ(foe->input->target.Get(), home);
  Advance(*world, 4.0);
  EXPECT_LE(FlatDistance(foe->unit.root->GetTransform().Position(), home->GetTransform().Position()), 0.1f);
  // Exactly zero: on arrival the enemy stops steering instead of circling its home.
  EXPECT_EQ(foe->input->Horizontal(), 0.0f);
  EXPECT_EQ(foe->input->Vertical(), 0.0f);
  // Still standing upright on the ground.
  EXPECT_NEAR(foe->unit.root->GetTransform().Position().y, 1.0f, 0.1f);
}

TEST_F(EnemyTest, ALevelThreeSwordCostsTheCharacterThreePerConnectingSwing) {
  Make({0, 0, 1.2f}, 3);
  std::vector<int> hp;
  int swings = 0;
  Advance(*world, 0.02);
  hero->player->SubscribeHPChange([&](int v) { hp.push_back(v); });
  foe->unit.events->SubscribeOnAttack([&] { ++swings; });
  Advance(*world, 4.0);
  ASSERT_GE(swings, 3);
  ASSERT_EQ(static_cast<int>(hp.size()), swings);  // every swing connects once
  // With a level 3 sword the reports run 97, 94, 91 and so on.
  for (std::size_t i = 0; i < hp.size(); ++i) EXPECT_EQ(hp[i], 100 - 3 * static_cast<int>(i + 1));
}

TEST_F(EnemyTest, TheCharactersToolsHurtBySwordLevelOrByOne) {
  struct Case {
    WeaponType tool;
    int damage;
  };
  // The level 2 sword takes 4, two per level, while the axe takes 1 despite being level 3.
  for (Case c : {Case{WeaponType::Sword, 4}, Case{WeaponType::Axe, 1}, Case{WeaponType::Pick, 1}}) {
    SCOPED_TRACE(WeaponTypeName(c.tool));
    // The enemy's own sword is level 0: only the character's hits count here.
    Make({0, 0, 0.6f}, 0, 0.5f);
    std::vector<int> hp;
    foe->enemy->SubscribeHPChange([&](int v) { hp.push_back(v); });
    hero->player->TakeWeapon(c.tool);
    ASSERT_NE(hero->switcher->CurrentWeapon(), nullptr);
    hero->player->SetAttack(true);
    Advance(*world, 3.0);
    ASSERT_FALSE(hp.empty());
    // Comparing neighbouring reports checks each hit by itself: 100, 96, 92 for the sword.
    int previous = 100;
    for (int v : hp) {
      EXPECT_EQ(previous - v, c.damage);
      previous = v;
    }
    EXPECT_EQ(foe->hit->Plays(), static_cast<int>(hp.size()));
  }
}

TEST_F(EnemyTest, GetHitFollowsWhetherTheEnemyEverAttacked) {
  Make({0, 0, 20.0f}, 1);
  Advance(*world, 0.1);
  Weapon& axe = *hero->switcher->SetWeapon(WeaponType::Axe, 1);
  // The hit is delivered directly, so neither a swing nor contact is needed at this distance.
  // Health is lost even though the reaction flag stays off.
  EXPECT_EQ(foe->enemy->TakeHit(axe), 1);
  EXPECT_FALSE(foe->unit.animator->GetBool("GetHit"));
  hero->unit.root->GetTransform().SetPosition({0, 1, 20.5f});  // into its locator zone
  Advance(*world, 0.1);
  hero->unit.root->GetTransform().SetPosition({0, 1, -20});  // and away again
  Advance(*world, 0.1);
  // The attack is over by now, so the reaction below depends on having attacked once, not on
  // attacking at present.
  EXPECT_FALSE(foe->unit.animator->GetBool("Attack"));
  foe->enemy->TakeHit(axe);
  EXPECT_TRUE(foe->unit.animator->GetBool("GetHit"));
}

TEST_F(EnemyTest, DiesAtZeroAndReappearsAtHomeWithFullHealthFiveSecondsLater) {
  // Knocked back by each hit, the enemy keeps coming back to the character, who holds its ground.
  Make({0, 0, 1.0f}, 0);
  hero->unit.rb->SetKinematic(true);
  hero->player->GetInventory().SetWeaponLevel(WeaponType::Sword, 5);
  hero->player->TakeWeapon(WeaponType::Sword);
  hero->player->SetAttack(true);
  int hits = 0;
  foe->enemy->SubscribeHPChange([&](int v) {
    // Reports of full health are left out, so only losses count. A level 5 sword takes 10, hence
    // ten hits from 100.
    if (v < 100) ++hits;
  });
  // Stepping single frames stops right at the death, so the five-second wait is measured from
  // there. The bound of 2000 frames is 40 seconds.
  for (int i = 0; i < 2000 && foe->enemy->GetCurrentHP() > 0; ++i) world->Frame(0.02f);
  ASSERT_LE(foe->enemy->GetCurrentHP(), 0);
  EXPECT_EQ(hits, 10);
  EXPECT_EQ(foe->deadEffects, 1);
  EXPECT_EQ(foe->unit.root->GetTransform().Position(), glm::vec3(0, 100, 0));
  EXPECT_FALSE(foe->unit.model->ActiveSelf());
  EXPECT_TRUE(foe->unit.rb->IsKinematic());
  EXPECT_FALSE(foe->bar->Visibility());
  EXPECT_LE(foe->barSlider->Value(), 0.0f);
  hero->player->HideWeapon();
  hero->unit.root->GetTransform().SetPosition({20, 1, 20});  // the character walks off

  // 4.9 and then 0.2 more seconds bracket the five-second delay from both sides.
  Advance(*world, 4.9);
  EXPECT_LE(foe->enemy->GetCurrentHP(), 0);
  Advance(*world, 0.2);
  EXPECT_EQ(foe->enemy->GetCurrentHP(), 100);
  EXPECT_LT(glm::distance(foe->unit.root->GetTransform().Position(), home->GetTransform().Position() + glm::vec3(0, 1, 0)),
            0.05f);
  EXPECT_TRUE(foe->unit.model->ActiveSelf());
  EXPECT_FALSE(foe->unit.rb->IsKinematic());
  EXPECT_EQ(foe->alive->Plays(), 1);
  EXPECT_FALSE(foe->bar->Visibility());
  EXPECT_FLOAT_EQ(foe->barSlider->Value(), 1.0f);
}

TEST(EnemyOnPlanet, ChasesAndReturnsHomeOnTheEquatorOfABuiltPlanet) {
  // This list is shared by the whole process, so planets left by earlier tests are dropped first.
  Hexsphere::planetInstances.clear();
  HapticsProbe haptics;
  Scene scene;
  Hexsphere* planet = nullptr;
  std::unique_ptr<Character> hero;
  std::unique_ptr<Foe> foe;
  Tile* home = nullptr;
  scene.Build([&] {
    SceneObject* holder = scene.CreateObject("Planet");
    holder->SetTag(Constants::Tags::PLANET);
    holder->AddComponent<PlanetGrav>();
    planet = holder->AddComponent<Hexsphere>();
    planet->detailLevel = 4;
    planet->GenerateTileColliders = true;
    planet->setWorldScale(20.0f);
    planet->BuildPlanet();
    scene.CreateObject("Haptics")->AddComponent<Haptics>();
    // Picks the tile whose direction from the planet's centre is closest to d; the length of d
    // does not matter.
    auto nearest = [&](const glm::vec3& d) {
      Tile* best = nullptr;
      for (const auto& t : planet->tiles)
        if (!best || glm::dot(glm::normalize(t->FaceCenter()), glm::normalize(d)) >
                         glm::dot(glm::normalize(best->FaceCenter()), glm::normalize(d)))
          best = t.Get();
      return best;
    };
    home = nearest({1, 0, 0.2f});
    Tile* stand = nearest({1, 0.12f, 0.2f});  // about 2.4 away, up the planet
    hero = BuildCharacter(scene, stand->FaceCenter(), glm::normalize(stand->FaceCenter()));
    foe = BuildEnemy(scene, home->Object(), home->FaceCenter(), glm::normalize(home->FaceCenter()), 1, 3.5f);
  });
  Advance(scene, 0.1);
  // Holds the character on its tile while the enemy runs into it and strikes.
  hero->unit.rb->SetKinematic(true);
  ASSERT_EQ(foe->input->target.Get(), hero->unit.root);
  Advance(scene, 3.0);
  EXPECT_TRUE(foe->unit.animator->GetBool("Attack"));
  const glm::vec3 reached = foe->unit.root->GetTransform().Position();
  EXPECT_LT(glm::distance(reached, hero->unit.root->GetTransform().Position()), 1.3f);

  hero->unit.root->GetTransform().SetPosition({-21, 0, 0});  // gone to the far side
  Advance(scene, 4.0);
  const engine::Transform& t = foe->unit.root->GetTransform();
  // Measured in the plane across the enemy's own up, so the root's height above the tile does not
  // count.
  const glm::vec3 flat = engine::math::ProjectOnPlane(home->GetTransform().Position() - t.Position(), t.Up());
  EXPECT_LE(glm::length(flat), 0.1f);
  // Upright here means within one degree of the line from the planet's centre, which is the
  // origin.
  EXPECT_LT(engine::math::Angle(t.Up(), glm::normalize(t.Position())), 1.0f);
  EXPECT_NEAR(glm::length(t.Position()), glm::length(home->FaceCenter()) + 1.0f, 0.1f);
}
