/*
 * Drives a character on flat ground through damage, regeneration, death and revival, copying its
 * state, and swinging a tool. Damage comes from a level 3 sword handed straight to TakeHit instead
 * of through meeting colliders, so a hit lands at a known game time and costs 3. The tests then
 * step frames and compare health, bar, body and camera at chosen moments. SetUp has already run a
 * frame, so timed waits are measured from a noted start.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"
#include "engine/time/Time.h"
#include "player/UnitFixture.h"

using engine::Scene;
using engine::SceneObject;
using engine::VirtualCamera;
using namespace unitfixture;

namespace {

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.Build([&] {
      BuildFlatWorld(scene);
      spawn = scene.CreateObject("Spawn tile");
      spawn->GetTransform().SetPosition({4, 0, 4});
      hero = BuildCharacter(scene, {0, 0, 0});
      SceneObject* sword = scene.CreateObject("enemy sword");
      sword->AddComponent<engine::BoxCollider>()->SetTrigger(true);
      enemySword = sword->AddComponent<Weapon>();
    });
    enemySword->Init(WeaponType::Sword, 3);
    // Revival needs this tile: its position (4, 0, 4) is where the death test expects the
    // character to be parked and later to land.
    hero->player->SetTileSpawn(spawn);
    scene.Frame(0.02f);
  }
  Player& P() { return *hero->player; }
  /// Runs frames of 1/64 s (exact in binary, so waits land on frames without drift) until game
  /// time reaches `t` seconds after `start`.
  void RunUntil(double start, double t) {
    while (engine::Time::GameTime() - start < t) scene.Frame(1.0f / 64.0f);
  }

  // Members are destroyed in reverse order: the character goes before the scene, and the scene
  // before the assets and the haptics probe. The raw pointers refer to objects and components
  // created in the scene.
  HapticsProbe haptics;
  GameAssets assets;
  Scene scene;
  SceneObject* spawn = nullptr;
  std::unique_ptr<Character> hero;
  Weapon* enemySword = nullptr;
};

}  // namespace

TEST_F(PlayerTest, StartsFullAndAHitCostsTheWeaponsLevelWithAWarningHaptic) {
  EXPECT_EQ(P().GetCurrentHP(), 100);
  EXPECT_EQ(P().GetEntityType(), EntityType::Player);
  EXPECT_EQ(P().TakeHit(*enemySword), 3);
  EXPECT_EQ(P().GetCurrentHP(), 97);
  EXPECT_EQ(hero->bar->Current(), 97.0f);
  EXPECT_EQ(hero->bar->Maximum(), 100.0f);
  EXPECT_EQ(haptics.device.played, 1);
  EXPECT_EQ(haptics.device.lastPreset, engine::HapticPreset::Warning);
  EXPECT_FLOAT_EQ(haptics.device.lastIntensity, 0.3f);
  EXPECT_FLOAT_EQ(haptics.device.lastDuration, 0.02f);
}

// Alone, the first hit would give a point back at 5.5 s. The second at 3.0 s restarts the wait, so
// health stays at 94 until 3.0 + 5.5 = 8.5 s. Each boundary is checked one frame early and then on
// time.
TEST_F(PlayerTest, RegeneratesFromFiveAndAHalfSecondsThenEveryHalfSecondAndAHitRestartsIt) {
  const double t0 = engine::Time::GameTime();
  P().TakeHit(*enemySword);
  RunUntil(t0, 3.0);
  P().TakeHit(*enemySword);  // pushes the first point back to 8.5 s
  EXPECT_EQ(P().GetCurrentHP(), 94);
  RunUntil(t0, 8.5 - 1.0 / 64);
  EXPECT_EQ(P().GetCurrentHP(), 94);
  RunUntil(t0, 8.5);
  EXPECT_EQ(P().GetCurrentHP(), 95);
  RunUntil(t0, 9.0 - 1.0 / 64);
  EXPECT_EQ(P().GetCurrentHP(), 95);
  RunUntil(t0, 9.0);
  EXPECT_EQ(P().GetCurrentHP(), 96);
  // From 95 at 8.5 s, one point per half second reaches 100 at 11.0 s; the rest of the wait shows
  // that regeneration stops at the maximum.
  RunUntil(t0, 20.0);
  EXPECT_EQ(P().GetCurrentHP(), 100);  // and no further
  EXPECT_FALSE(P().regenerationCorutine.IsRunning());
}

TEST_F(PlayerTest, AHitBelowZeroKillsAndFiveSecondsLaterTheCharacterStandsOnItsSpawnTile) {
  P().SetHP(2);
  Advance(scene, 1.0);
  VirtualCamera* own = hero->unit.root->GetComponent<VirtualCameraController>()->VirtualCamera();
  ASSERT_TRUE(own->Enabled());
  const double t0 = engine::Time::GameTime();
  P().TakeHit(*enemySword);
  // 2 - 3 is kept as -1, not clamped to zero. No frame has run since the hit, so this and the
  // checks down to the parking position show that death takes effect inside TakeHit itself.
  EXPECT_EQ(P().GetCurrentHP(), -1);
  EXPECT_TRUE(P().isDead);
  EXPECT_EQ(hero->deadEffects, 1);
  EXPECT_FALSE(hero->unit.model->ActiveSelf());
  EXPECT_TRUE(hero->unit.rb->IsKinematic());
  EXPECT_FALSE(own->Enabled());
  EXPECT_EQ(hero->unit.root->GetTransform().Position(), glm::vec3(4, 10, 4));
  // The body is kinematic while dead, so it does not fall from its place ten above the tile.
  RunUntil(t0, 5.0 - 1.0 / 64);
  EXPECT_EQ(hero->unit.root->GetTransform().Position(), glm::vec3(4, 10, 4));  // waits, parked
  EXPECT_TRUE(P().isDead);
  RunUntil(t0, 5.0);
  EXPECT_EQ(P().GetCurrentHP(), 100);
  EXPECT_FALSE(P().isDead);
  EXPECT_EQ(hero->alive->Plays(), 1);
  EXPECT_TRUE(hero->unit.model->ActiveSelf());
  EXPECT_FALSE(hero->unit.rb->IsKinematic());
  EXPECT_TRUE(own->Enabled());
  EXPECT_EQ(hero->bar->Current(), 100.0f);
  // The body is dynamic again and gets a second to come down. The root sits one unit above the
  // feet, hence y = 1 on a tile at y = 0.
  Advance(scene, 1.0);
  // Feet on the spawn tile, body upright.
  EXPECT_LT(glm::distance(hero->unit.root->GetTransform().Position(), glm::vec3(4, 1, 4)), 0.05f);
  EXPECT_LT(glm::distance(hero->unit.root->GetTransform().Up(), glm::vec3(0, 1, 0)), 1e-3f);
  EXPECT_EQ(hero->deadEffects, 1);
}

// Setting health directly to exactly zero kills without any weapon, and 5.1 s covers the five
// second wait.
TEST_F(PlayerTest, DrowningAtFullHealthDiesAndRevivesTheSameWay) {
  P().SetHP(0);
  EXPECT_TRUE(P().isDead);
  EXPECT_EQ(hero->deadEffects, 1);
  Advance(scene, 5.1);
  EXPECT_EQ(P().GetCurrentHP(), 100);
  EXPECT_FALSE(P().isDead);
  EXPECT_EQ(hero->alive->Plays(), 1);
}

TEST_F(PlayerTest, HiddenBarKeepsItsValuesAndStaysHiddenUntilShown) {
  P().SetActiveHpBar(true);
  P().TakeHit(*enemySword);
  P().SetActiveHpBar(false);
  EXPECT_FALSE(hero->bar->Shown());
  EXPECT_EQ(hero->bar->Current(), 97.0f);
  // The bar takes the new value, 97 - 3 = 94, without being shown by the hit.
  P().TakeHit(*enemySword);
  EXPECT_FALSE(hero->bar->Shown());
  EXPECT_EQ(hero->bar->Current(), 94.0f);
  P().SetActiveHpBar(true);
  EXPECT_TRUE(hero->bar->Shown());
  EXPECT_EQ(hero->bar->Current(), 94.0f);
}

TEST_F(PlayerTest, StateCarriesTheNameAndTheInventory) {
  P().AcceptResources(ResourceType::Wood, 7);
  P().GetInventory().SetWeaponLevel(WeaponType::Pick, 2);
  PlayerState state = P().GetState();
  EXPECT_EQ(state.id, "Player");
  // One pair per list: resources and weapons that were never given are left out of the state.
  EXPECT_EQ(state.inventory.resources, (std::vector<Pair<ResourceType, int>>{{ResourceType::Wood, 7}}));
  EXPECT_EQ(state.inventory.weapons, (std::vector<Pair<WeaponType, int>>{{WeaponType::Pick, 2}}));

  // A second character with its own inventory, so the 7 and the 2 can come only from the state.
  Scene other;
  std::unique_ptr<Character> copy;
  other.Build([&] { copy = BuildCharacter(other, {0, 0, 0}); });
  copy->player->SetState(state);
  EXPECT_EQ(copy->player->GetInventory().GetResourcesByType(ResourceType::Wood).Value(), 7);
  EXPECT_EQ(copy->player->GetInventory().GetWeaponLevelByType(WeaponType::Pick).Value(), 2);
}

TEST_F(PlayerTest, TheHeldToolCutsOnlyBetweenTheClipsAttackAndSwing) {
  std::vector<bool> openAtAttack, openAtSwing;
  Weapon* tool = nullptr;
  // Reading the collider inside the callback shows whether it was switched before this subscriber
  // ran, which a check after the frame could not tell.
  hero->unit.events->SubscribeOnAttack([&] {
    if (tool) openAtAttack.push_back(tool->collider->Enabled());
  });
  hero->unit.events->SubscribeOnSwing([&] {
    if (tool) openAtSwing.push_back(tool->collider->Enabled());
  });
  // Swinging empty-handed does nothing.
  P().SetAttack(true);
  Advance(scene, 1.0);
  EXPECT_TRUE(openAtAttack.empty());

  P().GetInventory().SetWeaponLevel(WeaponType::Axe, 1);
  P().TakeWeapon(WeaponType::Axe);
  tool = hero->switcher->CurrentWeapon();
  ASSERT_NE(tool, nullptr);
  int openFrames = 0, frames = 0;
  for (; frames < 200; ++frames) {
    scene.Frame(0.02f);
    openFrames += tool->collider->Enabled();
  }
  ASSERT_GE(openAtAttack.size(), 4u);
  for (bool open : openAtAttack) EXPECT_TRUE(open);
  for (bool open : openAtSwing) EXPECT_FALSE(open);
  // Over 200 frames of 0.02 s, the share of open frames should match the window's part of the
  // clip. The tolerance allows for whole-frame sampling and for a run that ends partway through a
  // clip.
  const float share = static_cast<float>(openFrames) / static_cast<float>(frames);
  EXPECT_NEAR(share, (UnitClips::kSwingAt - UnitClips::kAttackAt) / UnitClips::kAttackLength, 0.05f);

  P().HideWeapon();
  EXPECT_FALSE(P().isAttack);
  EXPECT_FALSE(hero->unit.animator->GetBool("Attack"));
  EXPECT_FALSE(tool->Visibility());
  // With the attack flag cleared, the count must hold still for two more seconds.
  const std::size_t swings = openAtAttack.size();
  Advance(scene, 2.0);
  EXPECT_EQ(openAtAttack.size(), swings);
}
