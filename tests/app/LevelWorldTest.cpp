// Level files with craft machines, NPCs, water and analytics: what is refused, and that what is
// built does its job headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <glm/geometric.hpp>

#include "analytics/CustomReviews.h"
#include "analytics/ReviewsManager.h"
#include "analytics/TimerAnalytics.h"
#include "analytics/TutorialAnalytics.h"
#include "app/LevelAnalytics.h"
#include "app/LevelLoader.h"
#include "app/LevelNpcs.h"
#include "app/LevelPlanet.h"
#include "core/Constants.h"
#include "combat/Enemy.h"
#include "crafting/ResourceCraftMachine.h"
#include "crafting/WeaponCraftMachine.h"
#include "debug/FPSMonitoring.h"
#include "engine/physics/SphereCollider.h"
#include "engine/services/AnalyticsOutbox.h"
#include "engine/services/ReviewService.h"
#include "engine/services/UrlOpener.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"
#include "inventory/Inventory.h"
#include "opening/HiddenTile.h"
#include "opening/ResourceOutNpc.h"
#include "opening/ScientistNpc.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/UnitFixture.h"
#include "player/WaterController.h"
#include "support/RunProgram.h"
#include "ui/GameOverScreen.h"

namespace {

using R = ResourceType;
using W = WeaponType;

// A member without the enclosing braces, so that sections can be added after it. Detail level 2
// gives 162 tiles, which is where the limit of 161 in the refusals comes from.
constexpr const char* kPlanet = R"("planet": {"detailLevel": 2, "planetScale": 6})";

// Owns what a built level needs while it runs: weapon configurations, a settings store, a clock
// set by hand and the scene itself. Tests call Load once and then advance the scene with Run.
class LevelWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Hexsphere::planetInstances.clear();
    store = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store.get());
    // With a manual clock the date and time do not depend on when the tests are run.
    engine::Time::SetClock(&clock);
  }
  void TearDown() override {
    // The scene goes first, while clock and store are still in place, so that components can still
    // use them as they are destroyed. Only then are the global pointers cleared.
    scene.reset();
    engine::Time::SetClock(nullptr);
    // The path is global and points into this test's directory, so it is reset before the next
    // test.
    engine::AnalyticsOutbox::SetPath({});
    engine::SetPrefs(nullptr);
  }

  /// A level of the test planet and `sections` ("name": value, ...).
  std::string Write(const std::string& sections) {
    const std::string path = dir.File("level.json");
    // The comma is added only when sections follow. An empty text gives a file with just the
    // planet, and "water": [] gives {"planet": {...}, "water": []}.
    WriteFile(path, std::string("{") + kPlanet + (sections.empty() ? "" : ", " + sections) + "}");
    return path;
  }
  /// The refusal of the level, without the file's name in front; empty when it builds.
  std::string RefusalOf(const std::string& sections) {
    const std::string path = Write(sections);
    // A refusal may come from reading or from building, and the scene made for the attempt is a
    // local that is gone by the time the text is returned.
    try {
      LevelFile level = ReadLevelFile(path);
      engine::Scene refused(level.sceneName);
      BuildLevel(refused, level);
    } catch (const LevelError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << what;
      // Cuts off the path with the colon and space behind it, leaving the place in the level and
      // the reason.
      return what.substr(path.size() + 2);
    }
    return {};
  }
  /// Builds the level and runs its first frame (every start done).
  engine::Scene& Load(const std::string& sections) {
    LevelFile level = ReadLevelFile(Write(sections));
    // The scene is kept in the fixture, not in a local, because the tests go on using it through
    // TileNo and Run after Load returns.
    scene = std::make_unique<engine::Scene>(level.sceneName);
    BuildLevel(*scene, level);
    // A frame of zero length lets the components start without any game time passing, so the
    // timings in the tests count from zero.
    scene->Frame(0.0f);
    return *scene;
  }
  // Needs a loaded scene with a planet, and an index within its tiles; nothing is checked here.
  Tile& TileNo(int index) { return *scene->FindFirst<Hexsphere>()->tiles[static_cast<std::size_t>(index)]; }
  void Run(float seconds) {
    // The frame length 1/64 has an exact binary form, so adding it up brings no rounding error.
    // The number of frames is rounded up: Run(0.6f) needs 38.4 of them and runs 39, which is
    // 0.609375 seconds.
    for (float t = 0; t < seconds; t += 1.0f / 64.0f) scene->Frame(1.0f / 64.0f);
  }

  unitfixture::GameAssets assets;  // the weapon configurations the loader checks levels against
  TempDir dir;
  std::unique_ptr<engine::SettingsStore> store;
  // Declared before scene, so even without TearDown the clock would outlive the scene that reads
  // it.
  engine::ManualClock clock{638712864000000000LL};
  std::unique_ptr<engine::Scene> scene;
};

TEST_F(LevelWorldTest, RefusalsNameThePlaceAndWhatIsWrong) {
  // Holds the members the machine cases have in common and ends in a comma; the input and output
  // are added per case.
  const std::string mill = R"("name": "Mill", "kind": "resource", "tile": 5, "time": 1, )";
  const std::string wood = R"([{"resource": "Wood", "amount": 3}])";
  const std::string plank = R"([{"resource": "Plank", "amount": 1}])";
  // Some rows also fix the order of the checks: the oven lacks time, input and output, yet its
  // kind is what gets named. A member of the other kind is unknown, such as levels on a resource
  // machine or a payout for a scientist. The Pick row passes level 5 and fails at level 6, for
  // which no configuration exists. Tile 4 is refused under progress because its level hides no
  // tile.
  const struct {
    std::string sections;
    std::string refusal;
  } cases[] = {
      {R"("craftMachines": [{)" + mill + R"("input": )" + wood + R"(, "output": )" + plank + R"(}, {)" + mill +
           R"("input": )" + wood + R"(, "output": )" + plank + "}]",
       "craftMachines[1].name: the name 'Mill' is used by another craft machine"},
      {R"("craftMachines": [{"name": "Mill", "kind": "oven", "tile": 5}])",
       "craftMachines[0].kind: 'oven' is not one of resource, weapon"},
      {R"("craftMachines": [{"name": "Mill", "kind": "resource", "tile": 162, "time": 1, "input": )" + wood +
           R"(, "output": )" + plank + "}]",
       "craftMachines[0].tile: expected a whole number from 0 to 161, found 162"},
      {R"("craftMachines": [{)" + mill + R"("input": [{"resource": "Gold", "amount": 1}], "output": )" + plank + "}]",
       "craftMachines[0].input[0].resource: 'Gold' is not one of Wood, Stone, BlueGem, RedGem, Plank, Iron, "
       "WhiteEgg, Cactus, GreenGem"},
      {R"("craftMachines": [{)" + mill + R"("input": [{"resource": "Wood", "amount": 0}], "output": )" + plank + "}]",
       "craftMachines[0].input[0].amount: expected a whole number from 1 to 1000000, found 0"},
      {R"("craftMachines": [{)" + mill +
           R"("input": [{"resource": "Wood", "amount": 1}, {"resource": "Wood", "amount": 2}], "output": )" + plank +
           "}]",
       "craftMachines[0].input[1].resource: Wood is listed twice"},
      {R"("craftMachines": [{)" + mill + R"("input": [], "output": )" + plank + "}]",
       "craftMachines[0].input: expected at least one input"},
      {R"("craftMachines": [{"name": "Mill", "kind": "resource", "tile": 5, "time": 0, "input": )" + wood +
           R"(, "output": )" + plank + "}]",
       "craftMachines[0].time: expected a time above 0, found 0"},
      {R"("craftMachines": [{)" + mill + R"("input": )" + wood + R"(, "output": )" + plank + R"(, "levels": []}])",
       "craftMachines[0].levels: unknown member"},
      {R"("craftMachines": [{"name": "Forge", "kind": "weapon", "tile": 5, "levels": []}])",
       "craftMachines[0].levels: a weapon machine needs at least one level"},
      {R"("craftMachines": [{"name": "Forge", "kind": "weapon", "tile": 5, "levels": [{"time": 1, "input": )" + wood +
           R"(, "output": [{"weapon": "Bow", "level": 2}]}]}])",
       "craftMachines[0].levels[0].output[0].weapon: 'Bow' is not one of Axe, Sword, Pick"},
      {R"("craftMachines": [{"name": "Forge", "kind": "weapon", "tile": 5, "levels": [{"time": 1, "input": )" + wood +
           R"(, "output": [{"weapon": "Pick", "level": 5}]}, {"time": 1, "input": )" + wood +
           R"(, "output": [{"weapon": "Pick", "level": 6}]}]}])",
       "craftMachines[0].levels[1].output[0].level: no weapon configuration Configs/Weapons/Pick_6 for Pick level 6"},
      {R"("npcs": [{"name": "Trader", "kind": "trader", "tile": 400, "conditions": )" + wood +
           R"(, "payout": {"resource": "Plank", "amount": 3}}])",
       "npcs[0].tile: expected a whole number from 0 to 161, found 400"},
      {R"("npcs": [{"name": "Trader", "kind": "trader", "tile": 4, "conditions": )" + wood + "}]",
       "npcs[0]: missing member 'payout'"},
      {R"("npcs": [{"name": "Sage", "kind": "scientist", "tile": 4, "conditions": []}])",
       "npcs[0].conditions: expected at least one condition"},
      {R"("npcs": [{"name": "Sage", "kind": "scientist", "tile": 4, "conditions": )" + wood +
           R"(, "payout": {"resource": "Plank", "amount": 3}}])",
       "npcs[0].payout: unknown member"},
      {R"("npcs": [{"kind": "scientist", "tile": 4, "conditions": )" + wood + "}]",
       "npcs[0]: missing member 'name'"},
      {R"("enemies": [{"tile": 12}])", "enemies[0]: missing member 'weaponLevel'"},
      {R"("enemies": [{"tile": 12, "weaponLevel": 0}])",
       "enemies[0].weaponLevel: expected a whole number from 1 to 1000, found 0"},
      {R"("enemies": [{"tile": 12, "weaponLevel": 1, "bodyRadius": 0.01}])",
       "enemies[0].bodyRadius: expected a number from 0.02 to 0.09, found 0.01"},
      {R"("player": {"tile": 5, "bodyRadius": 0.3})", "player.bodyRadius: expected a number from 0.02 to 0.09, found 0.3"},
      {R"("water": [{"tile": 3}, {"tile": 3}])", "water[1].tile: tile 3 is water already"},
      {R"("water": [{"tile": 3, "radius": -1}])", "water[0].radius: expected a number from 0.0 to 1000.0, found -1"},
      {R"("analytics": {"progress": [4]})", "analytics.progress[0]: tile 4 is not a hidden tile"},
      {R"("analytics": {"reviews": "popup"})", "analytics.reviews: 'popup' is not one of store, listing"},
      {R"("analytics": {"timer": 1})", "analytics.timer: expected true or false, found a number"},
  };
  // An empty result would mean that the level was built, so a check that is lost shows up as a
  // mismatch.
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(c.sections), c.refusal) << c.sections;
}

TEST_F(LevelWorldTest, AResourceMachineOnItsTileTurnsADeliveryIntoOutputsAfterItsProcessingTime) {
  // The time of 0.625 seconds in 10 parts gives steps of 1/16 second, four frames each, so one
  // task ends on a frame exactly and takes 40 of them.
  Load(R"("craftMachines": [{"name": "Mill", "kind": "resource", "tile": 5, "parts": 10, "time": 0.625,
      "input": [{"resource": "Wood", "amount": 3}], "output": [{"resource": "Plank", "amount": 2}],
      "sizeCollectForAnimation": 3}])");
  auto* machine = scene->FindFirst<ResourceCraftMachine>();
  ASSERT_NE(machine, nullptr);
  engine::SceneObject& object = machine->Object();
  EXPECT_EQ(object.Name(), "Mill");
  EXPECT_EQ(object.Tag(), Constants::Tags::CRAFT_STATION);
  // The machine is a child of its tile's object, so it follows whatever happens to the tile.
  EXPECT_EQ(object.GetComponentInParent<Tile>(), &TileNo(5));
  EXPECT_LT(glm::distance(object.GetTransform().Position(), TileNo(5).FaceCenter()), 1e-3f);
  ASSERT_NE(object.GetComponent<engine::SphereCollider>(), nullptr);
  // The sphere is a trigger: it reports who is near without blocking them.
  EXPECT_TRUE(object.GetComponent<engine::SphereCollider>()->IsTrigger());
  EXPECT_EQ(object.GetComponent<CraftMachine>(), machine);  // what the character looks for
  ASSERT_NE(machine->GetCraftStationView(), nullptr);
  EXPECT_EQ(machine->GetSizeCollectForAnimation(), 3);

  std::vector<std::vector<Pair<R, int>>> outputs;
  // Subscribed before any work is added, so no output can be missed.
  machine->SubscribeOnPikUpResources(
      engine::Callback<const ResourceCraftMachine::Outputs&>([&](const auto& pairs) { outputs.push_back(pairs); }));
  // Each task takes 3 Wood, so a delivery of 6 is two tasks, worked one after the other.
  machine->AddToWork({{R::Wood, 6}});  // two tasks of ten 1/16 s steps
  // Runs 39 frames, one short of the 40 that the first task takes.
  Run(0.6f);
  EXPECT_TRUE(outputs.empty());
  // Adds 4 frames for 43 in all. The first output is out and the second task has only begun.
  Run(0.05f);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0], (std::vector<Pair<R, int>>{{R::Plank, 2}}));
  // Another 40 frames make 83, or about 1.297 seconds, which is past the 1.25 that both tasks need
  // together.
  Run(0.625f);
  EXPECT_EQ(outputs.size(), 2u);
  // With both tasks done and no Wood left over, the station has to come to rest by itself.
  EXPECT_FALSE(machine->craftStation->IsRun());
}

TEST_F(LevelWorldTest, AWeaponMachineGrantsEachLevelInTurnAndThenFinishes) {
  // The two levels ask for different resources, so the input types show which level the machine is
  // at.
  Load(R"("craftMachines": [{"name": "Forge", "kind": "weapon", "tile": 9, "parts": 10, "levels": [
      {"time": 0.25, "input": [{"resource": "Wood", "amount": 2}], "output": [{"weapon": "Axe", "level": 2}]},
      {"time": 0.25, "input": [{"resource": "Stone", "amount": 4}, {"resource": "Iron", "amount": 1}],
       "output": [{"weapon": "Axe", "level": 3}]}]}])");
  auto* machine = scene->FindFirst<WeaponCraftMachine>();
  ASSERT_NE(machine, nullptr);
  std::vector<Pair<W, int>> granted;
  // All grants go into one flat list, so their order and a grant given twice would both be seen.
  machine->SubscribeOnPikUpWeapon(engine::Callback<const WeaponCraftMachine::Outputs&>(
      [&](const auto& pairs) { granted.insert(granted.end(), pairs.begin(), pairs.end()); }));
  // Only the current level's input is asked for; Stone and Iron belong to the second level and
  // must not appear yet.
  EXPECT_EQ(machine->GetInputResourceTypes(), (std::vector<R>{R::Wood}));
  machine->AddToWork({{R::Wood, 2}});
  // Runs 20 frames, 0.3125 seconds, which is enough for one level of 0.25.
  Run(0.3f);
  EXPECT_EQ(granted, (std::vector<Pair<W, int>>{{W::Axe, 2}}));
  // The finished level has moved the machine on, and the types come in the order of the file.
  EXPECT_EQ(machine->GetInputResourceTypes(), (std::vector<R>{R::Stone, R::Iron}));
  machine->AddToWork({{R::Stone, 4}, {R::Iron, 1}});
  Run(0.3f);
  EXPECT_EQ(granted, (std::vector<Pair<W, int>>{{W::Axe, 2}, {W::Axe, 3}}));
  // After the last level there is nothing left to ask for, and the station is switched off rather
  // than repeating that level.
  EXPECT_TRUE(machine->GetInputResourceTypes().empty());
  EXPECT_FALSE(machine->craftStation->IsActive());
}

TEST_F(LevelWorldTest, AnEnemyStandsOnItsHomeTileWithItsSword) {
  unitfixture::HapticsProbe haptics;
  // The first enemy has no name and gets one from its index, while the second is named in the
  // level. The two weapon levels differ so that a mix-up would be noticed.
  Load(R"("enemies": [{"tile": 12, "weaponLevel": 3, "watchRadius": 2.5, "fullHP": 40},
      {"name": "Brute", "tile": 50, "weaponLevel": 1}])");
  // Two seconds of play, 128 frames: the guard must still be on its tile after them, not merely
  // start there.
  Run(2.0f);
  std::vector<Enemy*> enemies = scene->FindAll<Enemy>();
  ASSERT_EQ(enemies.size(), 2u);
  Enemy& guard = *enemies[0];
  EXPECT_EQ(guard.Name(), "Enemy 0");
  EXPECT_EQ(enemies[1]->Name(), "Brute");
  EXPECT_EQ(guard.Object().Tag(), Constants::Tags::ENEMY);
  Tile& home = TileNo(12);
  EXPECT_EQ(guard.spawnPoint.Get(), &home.Object());
  // The position is one unit above the ground, so stepping back by the tile's up direction gives
  // the point where the feet are.
  const glm::vec3 feet = guard.GetTransform().Position() - home.GetTransform().Up();
  EXPECT_LT(glm::distance(feet, home.FaceCenter()), 0.1f);
  EXPECT_EQ(guard.weapon->Level(), 3);
  // Nobody has hurt the guard, so its health is still the fullHP of the level, and the bar over it
  // stays hidden.
  EXPECT_EQ(guard.GetCurrentHP(), 40);
  EXPECT_FALSE(guard.hpBar->Visibility());
}

/// The delivering side of a condition: committed and arrived at once.
void Satisfy(ANpc& npc) {
  for (Condition* condition : npc.AllConditions()) {
    // A condition keeps two amounts, what has been committed and what has arrived. Both are
    // brought to the target, in that order, so that no condition is left with goods still under
    // way.
    condition->SetActuallyValue(condition->TargetValue());
    condition->CurrentValue().SetValue(condition->TargetValue());
  }
}

TEST_F(LevelWorldTest, ATraderPaysOutAndLeavesAndASatisfiedScientistWinsTheGame) {
  Load(R"("npcs": [
      {"name": "Trader", "kind": "trader", "tile": 4, "conditions": [{"resource": "Wood", "amount": 2}],
       "payout": {"resource": "Plank", "amount": 3}},
      {"name": "Sage", "kind": "scientist", "tile": 20,
       "conditions": [{"resource": "Stone", "amount": 5}, {"resource": "RedGem", "amount": 1}]}])");
  Player* player = nullptr;
  // The level has no player section, so a bare Player is added here. It gets its tag before the
  // component, and the frame that follows lets it start.
  scene->Build([&] {
    engine::SceneObject* object = scene->CreateObject("Player");
    object->SetTag(Constants::Tags::PLAYER);
    player = object->AddComponent<Player>();
  });
  scene->Frame(0.0f);

  auto* trader = scene->FindFirst<ResourceOutNpc>();
  auto* sage = scene->FindFirst<ScientistNpc>();
  ASSERT_NE(trader, nullptr);
  ASSERT_NE(sage, nullptr);
  EXPECT_EQ(trader->Object().Tag(), Constants::Tags::NPC);
  EXPECT_EQ(trader->Object().GetComponentInParent<Tile>(), &TileNo(4));
  // The trader offers its input place from the start, before any player has come near.
  ASSERT_NE(trader->GetInputPlace(), nullptr);
  ASSERT_EQ(sage->AllConditions().size(), 2u);
  EXPECT_EQ(sage->AllConditions()[1]->GetResourceType(), R::RedGem);
  EXPECT_EQ(sage->AllConditions()[0]->TargetValue(), 5);
  // Each condition has a line of its own in the view, so Stone and RedGem make two.
  EXPECT_EQ(sage->groupConditionView->Lines().size(), 2u);

  // Hello tells the trader whom it deals with, and the payout ends up in that player's inventory.
  // It has to come before the conditions are met.
  trader->Hello(player);
  Satisfy(*trader);
  Run(2.0f);  // the payout flies (about a second) before it counts
  EXPECT_EQ(player->GetInventory().GetResourcesByType(R::Plank).Value(), 3);
  // A trader serves once: after paying out, its object is switched off.
  EXPECT_FALSE(trader->Object().ActiveSelf());

  auto* gameOver = scene->FindFirst<GameOverScreen>();
  ASSERT_NE(gameOver, nullptr);
  EXPECT_FALSE(gameOver->screen->ActiveSelf());
  // Checked before the scientist is satisfied, so that the win below is known to come from it and
  // not from the trader's deal.
  EXPECT_FALSE(LevelWon(*scene));
  Satisfy(*sage);
  // No frame runs in between: setting the last value is enough to end the game and show the
  // screen.
  EXPECT_TRUE(gameOver->screen->ActiveSelf());
  EXPECT_TRUE(LevelWon(*scene));
}

TEST_F(LevelWorldTest, TheCharacterStandingOnWaterSwimsAndDrownsThere) {
  unitfixture::HapticsProbe haptics;
  unitfixture::GameAssets assets;
  // Two water tiles, so the count below shows that each entry makes an object of its own; the
  // character uses only the first.
  Load(R"("water": [{"tile": 7}, {"tile": 30}])");
  EXPECT_EQ(scene->FindAllWithTag(Constants::Tags::WATER).size(), 2u);
  Tile& water = TileNo(7);
  const glm::vec3 up = glm::normalize(water.FaceCenter());
  std::unique_ptr<unitfixture::Character> hero;
  // The level has no player section, so the test itself gives the planet its gravity and builds
  // the character standing on the water tile.
  scene->Build([&] {
    scene->Find("Planet")->AddComponent<PlanetGrav>();
    hero = unitfixture::BuildCharacter(*scene, water.FaceCenter(), up);
  });
  // Seven frames are enough for the movement to notice the water.
  Run(0.1f);
  EXPECT_TRUE(hero->unit.movement->InWater());
  // Ten more seconds with no input: the character does not leave the tile and its health runs down
  // to zero.
  Run(10.0f);
  EXPECT_EQ(hero->player->GetCurrentHP(), 0);
}

TEST_F(LevelWorldTest, AnalyticsEventsOfTheLevelReachTheOutbox) {
  const std::string outbox = dir.File("analytics.jsonl");
  // Set before the analytics are built, so that events sent from the start on already go to the
  // test's own file.
  engine::AnalyticsOutbox::SetPath(outbox);
  // Hidden tiles come from their own section; here two planet tiles are made hidden by hand
  // before the analytics section is built.
  scene = std::make_unique<engine::Scene>("Isle");
  const nlohmann::json planet = nlohmann::json::parse(R"({"detailLevel": 2})");
  // Tile 3 is listed for progress and is the tutorial's first tile to open, so opening it once
  // should cause two events.
  const nlohmann::json analytics = nlohmann::json::parse(R"({"timer": true, "progress": [3, 8],
      "tutorial": {"firstOpenTile": 3, "climberTile": 8, "woodTarget": 4}, "fps": true, "reviews": "store"})");
  std::vector<HiddenTile*> hidden;
  scene->Build([&] {
    // The sections are built one by one on a shared context instead of through BuildLevel, which
    // leaves room to hide tiles between them.
    LevelContext context{*scene};
    BuildLevelPlanet(context, LevelNode(planet, "planet"));
    for (int index : {3, 8}) {
      engine::SceneObject* object = scene->CreateObject("Hex " + std::to_string(index));
      // The object is placed on its tile before it becomes a HiddenTile.
      context.planet->tiles[static_cast<std::size_t>(index)]->placeObject(object);
      hidden.push_back(object->AddComponent<HiddenTile>());
    }
    // Comes after the tiles were hidden, because the section refuses a progress tile that is not
    // hidden.
    BuildLevelAnalytics(context, LevelNode(analytics, "analytics"));
  });
  scene->Frame(0.0f);
  // The tiles are closed first, so that showing one later counts as opening it.
  for (HiddenTile* tile : hidden) tile->SetVisibility(false);

  Inventory inventory;
  // There is no player in this scene to hand over an inventory, so a separate one is given to the
  // tutorial by hand.
  scene->FindFirst<TutorialAnalytics>()->InitTutorialAnalytics(inventory);
  // Four Wood is exactly the woodTarget, which completes step 1.
  inventory.AddResourceByType(R::Wood, 4);
  // This is tile 3. It completes step 2 of the tutorial and is the first opening counted as
  // progress, hence level 1.
  hidden[0]->SetVisibility(true);
  const std::string text = ReadFile(outbox);
  EXPECT_NE(text.find(R"("step":"1","step_name":"get_resource_wood")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("place_name":"Isle","level":"1")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("step":"2","step_name":"open_new_tile")"), std::string::npos) << text;
  EXPECT_NE(scene->FindFirst<TimerAnalytics>(), nullptr);
  EXPECT_NE(scene->FindFirst<FPSMonitoring>(), nullptr);

  // The game-over screen's rate button runs the store review; the desktop flow succeeds.
  auto* gameOver = scene->FindFirst<GameOverScreen>();
  ASSERT_NE(gameOver, nullptr);
  engine::DesktopReviewService reviewFlow;
  // The service is a local of this test, so the global pointer to it has to be cleared again
  // before the test ends.
  engine::ReviewService::SetCurrent(&reviewFlow);
  gameOver->Show();
  gameOver->rate->Click();
  // The review does not finish within the click; a few frames are run before the result is read.
  Run(0.1f);
  engine::ReviewService::SetCurrent(nullptr);
  // The default of 0 stands for a key never written, so 10 shows that the finished review stored
  // its result.
  EXPECT_EQ(store->GetInt(ReviewsManager::SHOW_RATE, 0), 10);
}

TEST_F(LevelWorldTest, TheListingPromptOpensTheStorePageFromTheRateButtonAndGoes) {
  engine::RecordingUrlOpener opener;
  // The recorder takes the place of the real opener, so the test sees the address and no browser
  // starts.
  engine::UrlOpener::SetCurrent(&opener);
  Load(R"("analytics": {"reviews": "listing"})");
  auto* gameOver = scene->FindFirst<GameOverScreen>();
  ASSERT_NE(gameOver, nullptr);
  gameOver->Show();
  gameOver->rate->Click();
  Run(0.1f);
  engine::UrlOpener::SetCurrent(nullptr);
  // The whole list is compared, so opening the page twice would fail as well.
  EXPECT_EQ(opener.opened, (std::vector<std::string>{CustomReviews::urlMarket()}));
  // The prompt has removed its own object after the click.
  EXPECT_EQ(scene->Find("Review"), nullptr);
}

}  // namespace

namespace {

TEST(LevelWorldProgram, AWorldLevelPlaysHeadlessAndItsMinuteReachesTheOutbox) {
  TempDir data;
  WriteFile(data.File("isle.json"), R"({"planet": {"detailLevel": 2, "planetScale": 6},
    "craftMachines": [{"name": "Mill", "kind": "resource", "tile": 5, "time": 1,
      "input": [{"resource": "Wood", "amount": 3}], "output": [{"resource": "Plank", "amount": 1}]}],
    "npcs": [{"name": "Sage", "kind": "scientist", "tile": 20, "conditions": [{"resource": "Stone", "amount": 5}]}],
    "enemies": [{"tile": 30, "weaponLevel": 2}],
    "water": [{"tile": 40}],
    "analytics": {"timer": true, "fps": true, "reviews": "store"}})");
  // The run lasts 61 seconds so that one full minute passes with a second to spare; the timer
  // event then carries time 1.
  ProgramResult run =
      RunHexplanet({"--headless", "--level", data.File("isle.json"), "--data-dir", data.Path(), "--seconds", "61"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The level gives no scene name, so the report uses the file's name. Nobody brings the scientist
  // the Stone, which is why the game is not won.
  EXPECT_NE(run.out.find(R"("level":"isle")"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(R"("won":false)"), std::string::npos) << run.out;
  EXPECT_NE(ReadFile(data.File("analytics.jsonl")).find(R"("name":"timer","properties":{"time":"1"})"),
            std::string::npos);
}

TEST(LevelWorldProgram, WhatStandsWhereNoOpeningReachesLoadsWithOneWarningPerTile) {
  // Without the holder on 3, nothing opens 3's candidates or anything behind them.
  nlohmann::json level = nlohmann::json::parse(ReadFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json"));
  // A reference into the document, so erasing from it changes the level that is written out below.
  auto& holders = level["holders"];
  // remove_if moves the holders that stay to the front and erase cuts off the rest. The array
  // keeps its order, and the other sections are untouched.
  holders.erase(std::remove_if(holders.begin(), holders.end(), [](const auto& h) { return h["tile"] == 3; }),
                holders.end());
  TempDir data;
  const std::string path = data.File("cut.json");
  WriteFile(path, level.dump());
  // A tenth of a second is enough, since the warnings come from loading. The log level lets
  // warnings through to the error output.
  ProgramResult run = RunHexplanet({"--headless", "--level", path, "--data-dir", data.Path(), "--seconds", "0.1",
                                    "--log-level", "warning"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> warnings;
  // Only lines with this one phrase are kept, in the order printed, so other warnings of the run
  // do not disturb the comparison.
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);)
    if (line.find("is hidden and no holder ever opens it") != std::string::npos) warnings.push_back(line);
  // Sources first, then NPCs, then enemies; tile 9 holds a source and a guard and is named once.
  const std::string w = "[warning] " + path;
  // Comparing the whole list checks the number and the order of the warnings too. That tile 9 is
  // named once shows in the last entry: the first enemy reported stands on tile 10.
  const std::vector<std::string> expected = {
      w + ": sources[6].tile: tile 5 is hidden and no holder ever opens it; the source there is never reached",
      w + ": sources[7].tile: tile 0 is hidden and no holder ever opens it; the source there is never reached",
      w + ": sources[8].tile: tile 9 is hidden and no holder ever opens it; the source there is never reached",
      w + ": npcs[0].tile: tile 1 is hidden and no holder ever opens it; the NPC there is never reached",
      w + ": npcs[1].tile: tile 126 is hidden and no holder ever opens it; the NPC there is never reached",
      w + ": enemies[0].tile: tile 10 is hidden and no holder ever opens it; the enemy there is never reached"};
  EXPECT_EQ(warnings, expected) << run.err;
}

TEST(LevelWorldProgram, AUnitSizeOutOfRangeIsRefusedWithOneLine) {
  TempDir data;
  const std::string path = data.File("wide.json");
  // All other members are valid, so 0.5, far above the limit of 0.09, is the only reason to
  // refuse.
  WriteFile(path, R"({"planet": {"detailLevel": 2, "planetScale": 6}, "player": {"tile": 5, "bodyRadius": 0.5}})");
  ProgramResult run = RunHexplanet({"--headless", "--level", path, "--data-dir", data.Path(), "--seconds", "0.1"});
  EXPECT_EQ(run.status, 1);
  // The refusal ends the program with status 1 before any play, and its line is the loader's
  // message behind the program's name and the path.
  EXPECT_EQ(run.err, "hexplanet: " + path + ": player.bodyRadius: expected a number from 0.02 to 0.09, found 0.5\n");
}

}  // namespace

namespace {

TEST_F(LevelWorldTest, AMinuteOwedFromTheLastSessionIsSentAtTheLevelsStart) {
  // Killed after announcing minute 10 but stored at minute 5: the start announces 5 again.
  const std::string outbox = dir.File("analytics.jsonl");
  // Has to be set before Load, because the event is sent while the level starts.
  engine::AnalyticsOutbox::SetPath(outbox);
  // 330 seconds are five and a half minutes, so five whole minutes have been played. That is less
  // than the 10 stored as reported, and the lower number is the one announced.
  store->SetString("AnalyticsTimerService.totalTime", "330.00");
  store->SetInt("AnalyticsTimerService.lastReportedMinutes", 10);
  // Load runs a single frame of zero length, so the event cannot come from time passing in this
  // session.
  Load(R"("analytics": {"timer": true})");
  const std::string text = ReadFile(outbox);
  EXPECT_NE(text.find(R"("timer")"), std::string::npos) << text;
  // The value is the stored minute, 5, and not the 10 announced before.
  EXPECT_NE(text.find(R"("time":"5")"), std::string::npos) << text;
}

}  // namespace
