// Fights between units as a level builds them: the character and a guard at the demo planet's
// scale, placed by the level loader on neighbouring tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/LevelBasics.h"
#include "app/LevelLoader.h"
#include "combat/Enemy.h"
#include "combat/WeaponSwitcher.h"
#include "engine/math/MathUtil.h"
#include "engine/storage/SettingsStore.h"
#include "inventory/Inventory.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/Player.h"
#include "player/UnitAnimatorEvents.h"
#include "player/UnitFixture.h"
#include "support/RunProgram.h"

namespace {

// The demo's planet; the character starts on tile 21 and the guard on tile 22 beside it sees it.
constexpr int kStand = 21;
constexpr int kGuardTile = 22;
// A tile on the planet's far side, out of the guard's sight of the character.
constexpr int kFarTile = 100;

class LevelCombat : public ::testing::Test {
 protected:
  void SetUp() override {
    Hexsphere::planetInstances.clear();
    store = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store.get());
  }
  void TearDown() override {
    scene.reset();
    engine::SetPrefs(nullptr);
  }
  void Load(int weaponLevel, int fullHP, int guardTile = kGuardTile, float watchRadius = 5.0f) {
    const std::string path = dir.File("level.json");
    WriteFile(path, R"({"planet": {"detailLevel": 2, "planetScale": 12}, "player": {"tile": )" +
                        std::to_string(kStand) + R"(}, "enemies": [{"name": "Guard", "tile": )" +
                        std::to_string(guardTile) + R"(, "weaponLevel": )" + std::to_string(weaponLevel) +
                        R"(, "watchRadius": )" + std::to_string(watchRadius) + R"(, "fullHP": )" + std::to_string(fullHP) + "}]}");
    LevelFile level = ReadLevelFile(path);
    scene = std::make_unique<engine::Scene>(level.sceneName);
    BuildLevel(*scene, level);
    scene->Frame(0.0f);
    player = scene->FindFirst<Player>();
    guard = scene->FindFirst<Enemy>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(guard, nullptr);
    if (guardTile != kGuardTile) return;
    const Hexsphere& planet = *scene->FindFirst<Hexsphere>();
    const Tile& stand = *planet.tiles[kStand];
    ASSERT_TRUE(std::any_of(stand.neighborTiles.begin(), stand.neighborTiles.end(),
                            [&](const auto& t) { return t.Get() == planet.tiles[kGuardTile].Get(); }));
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 0.02f) scene->Frame(0.02f);
  }

  unitfixture::HapticsProbe haptics;
  unitfixture::GameAssets assets;
  TempDir dir;
  std::unique_ptr<engine::SettingsStore> store;
  std::unique_ptr<engine::Scene> scene;
  Player* player = nullptr;
  Enemy* guard = nullptr;
};

}  // namespace

TEST_F(LevelCombat, AGuardBesideTheStandingCharacterHitsItWithinThreeSwings) {
  for (int level : {1, 3}) {
    SCOPED_TRACE(level);
    Load(level, 20);
    std::vector<int> hp;
    int swings = 0;
    int swingsAtFirstHit = -1;
    player->SubscribeHPChange([&](int v) {
      hp.push_back(v);
      if (swingsAtFirstHit < 0) swingsAtFirstHit = swings;
    });
    guard->unitAnimatorEvents->SubscribeOnAttack([&] { ++swings; });
    Run(8.0f);
    ASSERT_GT(swings, 0) << "the guard never reached the character";
    ASSERT_FALSE(hp.empty()) << swings << " swings and no hit";
    EXPECT_LE(swingsAtFirstHit, 3);
    EXPECT_EQ(hp.front(), 100 - level);
    // Most swings connect once the guard stands at the character.
    EXPECT_GE(static_cast<int>(hp.size()), swings / 2) << swings << " swings";
  }
}

TEST_F(LevelCombat, TheCharactersToolsHurtAGuardInFrontOfIt) {
  struct Case {
    WeaponType tool;
    int level;
    int damage;
  };
  for (Case c : {Case{WeaponType::Sword, 2, 4}, Case{WeaponType::Axe, 3, 1}, Case{WeaponType::Pick, 1, 1}}) {
    SCOPED_TRACE(WeaponTypeName(c.tool));
    Load(1, 1000);
    player->GetInventory().SetWeaponLevel(c.tool, c.level);
    Run(3.0f);  // the guard walks up to the character, which draws its sword
    std::vector<int> hp;
    guard->SubscribeHPChange([&](int v) { hp.push_back(v); });
    player->TakeWeapon(c.tool);
    ASSERT_NE(player->weaponSwitcher->CurrentWeapon(), nullptr);
    player->SetAttack(true);
    Run(3.0f);
    ASSERT_FALSE(hp.empty()) << "no tool hit the guard";
    int previous = hp.front() + c.damage;
    for (int v : hp) {
      EXPECT_EQ(previous - v, c.damage);
      previous = v;
    }
  }
}

// Units at rest sleep in the simulation; what code does around them must still reach them.
TEST_F(LevelCombat, AStillCharacterAsleepStillMeetsAGuardOrInputPlaceCodeBringsToIt) {
  struct Case {
    const char* name;
    std::function<void()> bring;
    std::function<bool()> met;
  };
  std::vector<int> hp;
  const std::vector<Case> cases = {
      {"a far guard reappears on the tile beside it",
       [this] {
         const Hexsphere& planet = *scene->FindFirst<Hexsphere>();
         guard->GetTransform().SetPosition(guard->movement->StandingPosition(planet.tiles[kGuardTile]->FaceCenter()));
       },
       [&] { return !hp.empty(); }},  // the guard sees it, walks up and hits it
      {"an input place appears where it stands",
       [this] {
         scene->Instantiate(levelbasics::InputPlaceTemplate(), player->locatorTrigger->GetTransform().Position(),
                            glm::quat(1, 0, 0, 0));
       },
       [this] { return player->isInInputPlace; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hp.clear();
    Load(1, 20, kFarTile);
    player->SubscribeHPChange([&](int v) { hp.push_back(v); });
    Run(4.0f);
    ASSERT_TRUE(player->rb->IsSleeping());
    ASSERT_TRUE(guard->rb->IsSleeping());
    ASSERT_FALSE(c.met());
    c.bring();
    bool met = false;
    for (float t = 0; t < 6.0f && !met; t += 0.02f) {
      scene->Frame(0.02f);
      met = c.met();
    }
    EXPECT_TRUE(met);
  }
}

TEST_F(LevelCombat, TheCharactersSwingHurtsAGuardThatSleptWhereItStands) {
  Load(1, 1000, kFarTile, 0.05f);  // it sees nothing behind it
  Run(4.0f);
  ASSERT_TRUE(guard->rb->IsSleeping());
  std::vector<int> hp;
  guard->SubscribeHPChange([&](int v) { hp.push_back(v); });
  // The character arrives behind the guard facing its back, sword drawn, and swings at once.
  const engine::Transform& g = guard->GetTransform();
  player->GetTransform().SetPositionAndRotation(g.Position() - g.Forward() * 0.6f,
                                                engine::math::LookRotation(g.Forward(), g.Up()));
  player->GetInventory().SetWeaponLevel(WeaponType::Sword, 1);
  player->TakeWeapon(WeaponType::Sword);
  player->SetAttack(true);
  Run(3.0f);
  EXPECT_FALSE(hp.empty()) << "the swing never hurt the guard";
}
