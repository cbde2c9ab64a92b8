// Trading in a built level, played through the joystick: a trader's payout survives a quit while
// it flies, a click on a machine's menu pays that machine where two zones meet, and the
// character's step limit on raised tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "app/LevelLoader.h"
#include "crafting/CraftMenus.h"
#include "crafting/ResourceCraftMachine.h"
#include "crafting/ResourceCraftStation.h"
#include "crafting/ResourceCraftStationMenuView.h"
#include "crafting/WeaponCraftMachine.h"
#include "crafting/WeaponCraftStation.h"
#include "crafting/WeaponCraftStationMenuView.h"
#include "e2e/Stick.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"
#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "opening/ResourceOutNpc.h"
#include "inventory/ResourceController.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/CameraOrbit.h"
#include "player/Player.h"
#include "player/UnitFixture.h"
#include "support/RunProgram.h"

namespace {

using R = ResourceType;
constexpr float kFrame = 0.02f;
constexpr int kStart = 11;  // where the first level's character starts

class Trading : public ::testing::Test {
 protected:
  void SetUp() override {
    Hexsphere::planetInstances.clear();
    engine::SetPrefs(store.get());
    base = nlohmann::json::parse(ReadFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/first.json"));
  }
  void TearDown() override {
    scene.reset();
    engine::SetPrefs(nullptr);
  }

  /// The first level with `extra` sections added or replaced, as a file the loader reads.
  void UseLevel(const nlohmann::json& extra) {
    nlohmann::json level = base;
    for (auto it = extra.begin(); it != extra.end(); ++it) level[it.key()] = it.value();
    const std::string path = dir.File("level.json");
    WriteFile(path, level.dump());
    file = ReadLevelFile(path);
  }
  /// A fresh start of the level from the store, first frame run.
  void Load() {
    scene.reset();
    Hexsphere::planetInstances.clear();
    scene = std::make_unique<engine::Scene>(file.sceneName);
    BuildLevel(*scene, file);
    scene->Frame(kFrame);
    hero = scene->FindFirst<Player>();
    ASSERT_NE(hero, nullptr);
    stick = std::make_unique<Stick>(*scene->FindFirst<engine::Joystick>(), hero->GetTransform());
    // The thumb is meant in the character's frame, whichever way a machine turns the view.
    hero->GetComponent<CameraOrbit>()->steerWithView = false;
  }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) scene->Frame(kFrame);
  }
  bool SteerUntil(const std::function<glm::vec3()>& goal, const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) break;
      stick->Toward(goal());
      scene->Frame(kFrame);
    }
    stick->Release();
    return done();
  }
  Tile& TileNo(int index) { return *scene->FindFirst<Hexsphere>()->tiles.at(static_cast<std::size_t>(index)); }
  int IndexOf(const Tile* tile) {
    const auto& tiles = scene->FindFirst<Hexsphere>()->tiles;
    for (std::size_t i = 0; i < tiles.size(); ++i)
      if (tiles[i].Get() == tile) return static_cast<int>(i);
    return -1;
  }
  /// Free neighbours of a tile in the first level (no source, holder or hidden tile on them).
  std::vector<int> FreeNeighbours(int index) {
    UseLevel(nlohmann::json::object());
    Load();
    std::vector<int> free;
    for (const auto& n : TileNo(index).neighborTiles) {
      const int i = IndexOf(n.Get());
      if (i != 12 && i != 13 && i != 14 && i != 42 && i != 43 && i != 36) free.push_back(i);
    }
    return free;
  }
  int Held(R type) { return hero->GetInventory().GetResourcesByType(type).Value(); }

  unitfixture::HapticsProbe haptics;
  unitfixture::GameAssets assets;
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
  TempDir dir;
  nlohmann::json base;
  LevelFile file;
  std::unique_ptr<engine::Scene> scene;
  Player* hero = nullptr;
  std::unique_ptr<Stick> stick;
};

TEST_F(Trading, AQuitWhileTheTradersPayoutFliesLosesNothing) {
  const int traderTile = FreeNeighbours(kStart).at(0);
  UseLevel({{"npcs", nlohmann::json::parse(R"([{"name": "Trader", "kind": "trader", "tile": )" +
                                           std::to_string(traderTile) +
                                           R"(, "conditions": [{"resource": "Wood", "amount": 2}],
                                              "payout": {"resource": "Plank", "amount": 3}}])")}});
  int quitsWhileFlying = 0;
  for (double quitAfter : {1.5, 1.6, 1.7, 1.8, 1.9, 2.0}) {
    SCOPED_TRACE(quitAfter);
    store = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store.get());
    Load();
    hero->AcceptResources(R::Wood, 5);
    auto* trader = scene->FindFirst<ResourceOutNpc>();
    ASSERT_NE(trader, nullptr);
    Condition& wood = *trader->AllConditions().at(0);
    // The trade is the moment the wood leaves the inventory for the trader.
    ASSERT_TRUE(SteerUntil([&] { return trader->GetTransform().Position(); }, [&] { return wood.ActuallyValue() == 2; },
                           10.0));
    Run(quitAfter);
    if (trader->IsCompleted() && trader->Balance() > 0) ++quitsWhileFlying;
    scene->ApplicationQuit();

    Load();
    EXPECT_EQ(Held(R::Plank), 3) << "the payout is the player's";
    EXPECT_EQ(Held(R::Wood), 3);
    Run(3.0);  // nothing pays twice after the restart
    EXPECT_EQ(Held(R::Plank), 3);
    EXPECT_EQ(scene->FindFirst<ResourceOutNpc>(), nullptr) << "the trader has paid and gone";
  }
  EXPECT_GT(quitsWhileFlying, 0) << "some quits came while the payout was in the air";
}

TEST_F(Trading, AQuitWhileTheLastWoodFliesToAHolderStillOpensItsTile) {
  UseLevel(nlohmann::json::object());
  Load();
  hero->AcceptResources(R::Wood, 8);
  auto& holder = *TileNo(13).GetComponent<HexOpeningCondition>();
  TileForOpening* candidate = nullptr;
  for (auto& c : holder.tileForOpenings)
    if (c->GetTile() == TileNo(42).GetComponent<HiddenTile>()) candidate = c.get();
  ASSERT_NE(candidate, nullptr);
  Condition& wood = *candidate->AllConditions().at(0);
  InputPlace* place = holder.GetInputPlace(candidate);
  ASSERT_NE(place, nullptr);
  ASSERT_TRUE(SteerUntil([&] { return place->GetTransform().Position(); }, [&] { return wood.ActuallyValue() == 8; },
                         10.0));
  Run(0.3);
  ASSERT_FALSE(TileNo(42).GetComponent<HiddenTile>()->Visibility()) << "the wood is still flying";
  scene->ApplicationQuit();

  Load();
  Run(0.5);
  EXPECT_TRUE(TileNo(42).GetComponent<HiddenTile>()->Visibility());
  EXPECT_EQ(Held(R::Wood), 0);
}

constexpr float kZone = 1.8f;  // wide enough for the zones of neighbouring tiles to overlap

/// Two craft machines on neighbouring tiles beside the start, walked into one after the other.
class TwoMachines : public Trading {
 protected:
  /// Level text of two machines: `first` and `second` are craftMachines entries without "tile".
  void UseMachines(const std::string& first, const std::string& second) {
    const std::vector<int> around = FreeNeighbours(kStart);
    std::vector<int> free;
    for (int a : around)
      for (const auto& n : TileNo(a).neighborTiles)
        if (free.empty() && std::find(around.begin(), around.end(), IndexOf(n.Get())) != around.end())
          free = {a, IndexOf(n.Get())};
    ASSERT_EQ(free.size(), 2u);
    const std::string zone = R"("radius": )" + std::to_string(kZone) + ", ";
    UseLevel({{"craftMachines", nlohmann::json::parse("[{" + zone + R"("tile": )" + std::to_string(free[0]) + ", " +
                                                      first + "}, {" + zone + R"("tile": )" +
                                                      std::to_string(free[1]) + ", " + second + "}]")}});
  }
  /// A fresh game with 10 Wood.
  void Start() {
    store = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store.get());
    Load();
    hero->AcceptResources(R::Wood, 10);
  }
  float DistanceTo(CraftMachine* m) {
    return glm::distance(hero->GetTransform().Position(), m->GetTransform().Position());
  }
  /// Walks into `stay`'s zone from its far side, out of `other`'s.
  bool OnlyAt(CraftMachine* stay, CraftMachine* other) {
    const glm::vec3 between = (stay->GetTransform().Position() + other->GetTransform().Position()) * 0.5f;
    const glm::vec3 beyond = stay->GetTransform().Position() * 2.0f - between;
    return SteerUntil([&] { return beyond; },
                      [&] { return hero->currentMachine == stay && DistanceTo(other) > kZone + 1.0f; }, 10.0);
  }
  /// From `first`'s zone alone into where both zones meet, `second` entered last.
  bool EnterInTurn(CraftMachine* first, CraftMachine* second) {
    if (!OnlyAt(first, second)) return false;
    return SteerUntil([&] { return second->GetTransform().Position(); },
                      [&] { return hero->currentMachine == second; }, 10.0);
  }
};

TEST_F(TwoMachines, AClickOnAMachinesMenuPaysThatMachineWhereTwoZonesMeet) {
  UseMachines(R"("name": "Sawmill", "kind": "resource", "time": 1,
                 "input": [{"resource": "Wood", "amount": 2}], "output": [{"resource": "Plank", "amount": 1}])",
              R"("name": "Forge", "kind": "weapon", "levels": [
                 {"time": 1, "input": [{"resource": "Wood", "amount": 4}], "output": [{"weapon": "Axe", "level": 2}]}])");
  for (bool forgeLast : {true, false}) {
    SCOPED_TRACE(forgeLast ? "entered the sawmill, then the forge" : "entered the forge, then the sawmill");
    Start();
    auto* sawmill = scene->FindFirst<ResourceCraftMachine>();
    auto* forge = scene->FindFirst<WeaponCraftMachine>();
    ASSERT_NE(sawmill, nullptr);
    ASSERT_NE(forge, nullptr);
    CraftMachine* first = forgeLast ? static_cast<CraftMachine*>(sawmill) : forge;
    CraftMachine* second = forgeLast ? static_cast<CraftMachine*>(forge) : sawmill;
    ASSERT_TRUE(EnterInTurn(first, second));
    ResourceCraftStationMenuView* sawMenu = CraftMenus::ResourceMenu();
    WeaponCraftStationMenuView* forgeMenu = CraftMenus::WeaponMenu();
    ASSERT_TRUE(sawMenu && sawMenu->Visibility());
    ASSERT_TRUE(forgeMenu && forgeMenu->Visibility());

    // The sawmill's menu: its minimal button (1 task, 2 Wood) pays the sawmill.
    sawMenu->MinimalCraftButton()->button->Click();
    EXPECT_EQ(Held(R::Wood), 8);
    EXPECT_TRUE(sawmill->craftStation->IsRun());
    EXPECT_FALSE(forge->craftStation->IsRun());
    // The forge's menu pays the forge.
    forgeMenu->GetMultiCraftButton()->button->Click();
    EXPECT_EQ(Held(R::Wood), 4);
    EXPECT_TRUE(forge->craftStation->IsRun());
    Run(1.5);
    EXPECT_EQ(Held(R::Plank), 1);
    EXPECT_EQ(hero->GetInventory().GetWeaponLevelByType(WeaponType::Axe).Value(), 2);
  }
}

TEST_F(TwoMachines, TwoSawmillsShareOneMenuThatAlwaysPaysTheOneItShows) {
  const std::string rates = R"("time": 1, "input": [{"resource": "Wood", "amount": 2}],
                               "output": [{"resource": "Plank", "amount": 1}])";
  UseMachines(R"("name": "East", "kind": "resource", )" + rates, R"("name": "West", "kind": "resource", )" + rates);
  Start();
  std::vector<ResourceCraftMachine*> mills = scene->FindAll<ResourceCraftMachine>();
  ASSERT_EQ(mills.size(), 2u);
  ResourceCraftMachine* east = mills[0];
  ResourceCraftMachine* west = mills[1];
  ResourceCraftStationMenuView* menu = CraftMenus::ResourceMenu();
  ASSERT_NE(menu, nullptr);
  const auto click = [&] { menu->MinimalCraftButton()->button->Click(); };

  // Where the zones meet the menu is the one entered last; a click pays it alone.
  ASSERT_TRUE(EnterInTurn(east, west));
  ASSERT_TRUE(menu->Visibility());
  click();
  EXPECT_EQ(Held(R::Wood), 8) << "one tariff paid, not one per machine";
  EXPECT_TRUE(west->craftStation->IsRun());
  EXPECT_FALSE(east->craftStation->IsRun());
  // Leaving the last one, still at the first: the menu stays, now the first's, and pays it.
  ASSERT_TRUE(OnlyAt(east, west));
  EXPECT_TRUE(menu->Visibility());
  click();
  EXPECT_EQ(Held(R::Wood), 6);
  EXPECT_TRUE(east->craftStation->IsRun());
  // Walking away from both closes it.
  ASSERT_TRUE(SteerUntil([&] { return TileNo(kStart).FaceCenter() * 2.0f - east->GetTransform().Position(); },
                         [&] { return hero->currentMachine == nullptr; }, 10.0));
  EXPECT_FALSE(menu->Visibility());
  Run(1.5);
  EXPECT_EQ(Held(R::Plank), 2);
}

TEST_F(Trading, AToolLevelWithoutAConfigurationIsOneErrorLineAtATree) {
  auto log = std::make_shared<engine::MemoryLogSink>();
  engine::Log::AddSink(log);
  UseLevel(nlohmann::json::object());
  Load();
  hero->GetInventory().SetWeaponLevel(WeaponType::Axe, 6);  // a save of a level with a sixth axe
  Run(0.7);                                                  // the tree grows in
  ResourceController* tree = nullptr;
  for (ResourceController* source : scene->FindAll<ResourceController>())
    if (source->Object().Parent() == &TileNo(12).Object()) tree = source;
  ASSERT_NE(tree, nullptr);
  SteerUntil([&] { return tree->GetTransform().Position(); }, [] { return false; }, 4.0);
  engine::Log::RemoveSink(log);
  EXPECT_EQ(hero->weaponSwitcher->CurrentWeapon(), nullptr) << "nothing to hold";
  EXPECT_EQ(log->Count("[error] WeaponSwitcher: no weapon configuration Configs/Weapons/Axe_6 for Player; nothing is held"),
            1);
  EXPECT_EQ(log->CountStartingWith("[error]"), 1);
}

TEST_F(Trading, TheCharacterClimbsATileRaisedLessThanItsStepLimitAndNoHigher) {
  const int raisedTile = FreeNeighbours(kStart).at(0);
  // The first level's scale (12): the limit is 0.2 world units, 0.0167 planet units.
  const struct {
    float height;
    bool climbs;
  } cases[] = {{0.0f, true}, {0.008f, true}, {0.015f, true}, {0.019f, false}, {0.05f, false}, {0.15f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    nlohmann::json planet = base["planet"];
    planet["tiles"].push_back({{"tile", raisedTile}, {"height", c.height}});
    UseLevel({{"planet", planet}});
    store = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store.get());
    Load();
    Tile& raised = TileNo(raisedTile);
    const glm::vec3 goal = raised.FaceCenter();
    const glm::vec3 up = glm::normalize(goal);
    const auto across = [&] {
      return glm::length(engine::math::ProjectOnPlane(hero->GetTransform().Position() - goal, up));
    };
    const bool reached = SteerUntil([&] { return goal; }, [&] { return across() < 0.4f; }, 8.0);
    EXPECT_EQ(reached, c.climbs) << across();
  }
}

}  // namespace
