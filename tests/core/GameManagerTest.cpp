// The game manager on a small planet: a holder on one tile, hidden tiles around it, a player
// and the interface root, saved to and restored from an in-memory store.
#include "core/GameManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analytics/TutorialAnalytics.h"
#include "core/Constants.h"
#include "core/PrefsFixture.h"
#include "core/SaveStore.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "inventory/ResourcesHelper.h"
#include "opening/ConditionView.h"
#include "opening/GroupConditionView.h"
#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "opening/InputPlace.h"
#include "opening/OpeningFixture.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/Player.h"
#include "ui/GameUI.h"

using engine::SceneObject;
using engine::Template;

namespace {

// Both the icon and the label are set here, so the views that make copies of this item find its
// two references filled.
Template Item() {
  return Template("Item", [](SceneObject& root) {
    auto* item = root.AddComponent<InventoryItemView>();
    item->icon = root.AddComponent<engine::SpriteRenderer>();
    item->valueText = root.AddComponent<engine::TextLabel>();
  });
}

template <class View>
Template Strip() {
  return Template("Strip", [](SceneObject& root) { root.AddComponent<View>()->itemPrefab = Item(); });
}

// Tile 0 holds the holder; candidates open its neighbours: A (5 Wood), B (3 Stone, needs A open),
// C (2 Wood).
class GameManagerTest : public PrefsFixture {
 protected:
  // Planets, assets and resource caches are static and outlive a test, so they are emptied before
  // a scene is built. Otherwise one test's planet or cached item could show up in the next.
  void SetUp() override {
    PrefsFixture::SetUp();
    Hexsphere::planetInstances.clear();
    engine::Assets::Clear();
    ResourcesHelper::ClearCaches();
  }
  void TearDown() override {
    // The scene goes first, while the assets and whatever the base fixture provides are still
    // there for its objects.
    scene.reset();
    engine::Assets::Clear();
    PrefsFixture::TearDown();
  }

  /// Builds the level as a scene load: every object first, then the creation hooks.
  void Load(const std::string& sceneName = "Level") {
    // The old scene is destroyed before the new one exists, so the two never overlap. The store is
    // left alone, which makes a second Load in one test act as a restart of the game with its
    // saved data.
    scene.reset();
    scene = std::make_unique<engine::Scene>(sceneName);
    scene->Build([&] {
      SceneObject* ui = scene->CreateObject("GameUI");
      auto* root = ui->AddComponent<GameUI>();
      root->inventoryResourcesViewPrefab = Strip<InventoryResourcesView>();
      root->inventoryWeaponsViewPrefab = Strip<InventoryWeaponsView>();

      auto* planet = scene->CreateObject("Planet")->AddComponent<Hexsphere>();
      planet->detailLevel = 1;
      planet->BuildPlanet();
      Tile* home = planet->tiles.at(0).Get();
      // Object names serve as the ids in the saved data: "Home" identifies the holder and "A" an
      // opened tile. Renaming them here breaks the JSON texts in the tests.
      home->Object().SetName("Home");
      holder = home->Object().AddComponent<HexOpeningCondition>();
      const char* names[] = {"A", "B", "C"};
      // The pointers of an earlier Load belong to a destroyed scene, so the list is refilled from
      // the new planet.
      hidden.clear();
      for (std::size_t i = 0; i < 3; ++i) {
        Tile* neighbour = home->neighborTiles.at(i).Get();
        neighbour->Object().SetName(names[i]);
        hidden.push_back(neighbour->Object().AddComponent<HiddenTile>());
      }
      // The order of these calls fixes both the index that Candidate() takes and the position of
      // each candidate in the saved "tilesForOpening" array.
      TileForOpening& a = holder->AddTileForOpening();
      a.nextTile = hidden[0];
      a.AddCondition(ResourceType::Wood, 5);
      TileForOpening& b = holder->AddTileForOpening();
      b.nextTile = hidden[1];
      // B stays out of the offer until A is open, even though nothing has been delivered to
      // either. This is what the tests about successors rely on.
      b.tilesForActivation.emplace_back(hidden[0]);
      b.AddCondition(ResourceType::Stone, 3);
      TileForOpening& c = holder->AddTileForOpening();
      c.nextTile = hidden[2];
      c.AddCondition(ResourceType::Wood, 2);
      // A second holder standing on the hidden tile C.
      second = hidden[2]->Object().AddComponent<HexOpeningCondition>();

      player = scene->CreateObject("Player")->AddComponent<Player>();
      manager = scene->CreateObject("GameManager")->AddComponent<GameManager>();
      manager->inputPlacePrefab = Template("InputPlace", [](SceneObject& root) {
        root.SetTag(Constants::Tags::INPUT_PLACE);
        root.AddComponent<engine::SphereCollider>()->SetTrigger(true);
        root.AddComponent<InputPlace>();
      });
      manager->simpleGroupConditionView = Template("Group", [](SceneObject& root) {
        root.AddComponent<GroupConditionView>()->conditionViewPrefab = openingtest::ConditionLine();
      });
    });
  }
  void Frame() { scene->Frame(1.0f / 60.0f); }
  // Looks the candidate up in the present holder on each call, so it can be used again after a
  // second Load.
  TileForOpening& Candidate(int i) { return *holder->tileForOpenings.at(static_cast<std::size_t>(i)); }

  std::unique_ptr<engine::Scene> scene;
  HexOpeningCondition* holder = nullptr;
  HexOpeningCondition* second = nullptr;
  std::vector<HiddenTile*> hidden;
  Player* player = nullptr;
  GameManager* manager = nullptr;
};

TEST_F(GameManagerTest, NewGameClosesEveryHiddenTileAndOffersTheEligibleCandidates) {
  engine::ScopedMemoryLog log;
  Load();
  // Checked before the first frame: the tiles are already closed by the creation hooks that run
  // within Load. Loading the map and offering candidates are checked only after a frame.
  for (HiddenTile* tile : hidden) EXPECT_FALSE(tile->Object().ActiveSelf()) << tile->Name();
  Frame();
  EXPECT_TRUE(log->Contains("[info] LoadMap for: Level"));
  EXPECT_NE(holder->GetInputPlace(&Candidate(0)), nullptr);
  EXPECT_EQ(holder->GetInputPlace(&Candidate(1)), nullptr) << "its required tile is closed";
  EXPECT_NE(holder->GetInputPlace(&Candidate(2)), nullptr);
  // Two candidates are on offer, yet the holder has one subscriber. A second one would handle the
  // same completed candidate twice.
  EXPECT_EQ(holder->AllConditionsMetSubscriberCount(), 1u);
  EXPECT_EQ(player->GetInventory().GetWeaponLevelByType(WeaponType::Sword).Value(), 1);
  EXPECT_EQ(player->GetInventory().GetState().resources.size(), 9u) << "binding gave WhiteEgg its holder";
}

TEST_F(GameManagerTest, DeliveringTheLastUnitOpensTheTileAndOffersItsSuccessor) {
  Load();
  Frame();
  engine::ScopedMemoryLog log;
  Condition& wood = *Candidate(0).AllConditions().at(0);
  // A condition keeps two counts. The actual value is what has been committed and is what gets
  // saved, while the current value follows the units that have arrived. Setting the current value
  // to the target of 5 is what opens the tile.
  wood.SetActuallyValue(5);
  wood.CurrentValue().SetValue(5);
  // No frame runs in between, so opening the tile and offering B both happen inside the SetValue
  // call above.
  EXPECT_TRUE(hidden[0]->Visibility());
  EXPECT_EQ(log->Count("[info] hex.Open(tileForOpening): Home A"), 1);
  EXPECT_EQ(holder->GetInputPlace(&Candidate(0)), nullptr);
  EXPECT_NE(holder->GetInputPlace(&Candidate(1)), nullptr) << "B became eligible in the next pass";
  // The pass that offers B must not add a subscription for each candidate still on show.
  EXPECT_EQ(holder->AllConditionsMetSubscriberCount(), 1u) << "C and B still show input places";
}

TEST_F(GameManagerTest, SaveAndRestoreKeepOpenedTilesCandidatesAndInventory) {
  Load();
  Frame();
  player->GetInventory().AddResourceByType(ResourceType::Wood, 7);
  // One of the two Wood is committed, so C stays closed but its progress has to survive the
  // restart.
  Candidate(2).AllConditions().at(0)->SetActuallyValue(1);
  Condition& wood = *Candidate(0).AllConditions().at(0);
  wood.SetActuallyValue(5);
  wood.CurrentValue().SetValue(5);
  engine::ScopedMemoryLog log;
  scene->ApplicationQuit();
  EXPECT_TRUE(log->Contains("[info] Save my game on scene Level"));
  EXPECT_EQ(Store().GetString("openedTilesLevel"), R"({"Items":["A"]})");
  // Resource type 0 is Wood and 1 is Stone. A is written with 5 of 5 although its tile is open, B
  // with 0 of 3 and C with 1 of 2. The comparison is exact, so member order and spacing count too.
  EXPECT_EQ(Store().GetString("allHexOpeningConditionLevel"),
            R"({"Items":[{"id":"Home","tilesForOpening":[{"conditions":[{"resourceType":0,"targetValue":5,"actuallyValue":5}]},)"
            R"({"conditions":[{"resourceType":1,"targetValue":3,"actuallyValue":0}]},)"
            R"({"conditions":[{"resourceType":0,"targetValue":2,"actuallyValue":1}]}]}]})")
      << "the holder on the closed tile C is not saved";

  // The second Load builds new objects over the same store, so whatever matches below came from
  // the saved texts.
  Load();
  Frame();
  EXPECT_TRUE(hidden[0]->Object().ActiveSelf());
  EXPECT_TRUE(hidden[0]->Visibility());
  EXPECT_FALSE(hidden[1]->Object().ActiveSelf());
  EXPECT_EQ(player->GetInventory().GetResourcesByType(ResourceType::Wood).Value(), 7);
  EXPECT_EQ(Candidate(2).AllConditions().at(0)->ActuallyValue(), 1);
  // B has no progress of its own. It is on offer because the restored A meets its requirement, so
  // opened tiles have to be restored before candidates are chosen.
  EXPECT_NE(holder->GetInputPlace(&Candidate(1)), nullptr);
}

// No opened tiles are stored, so the first frame has to open A from its full count alone. B is
// complete as well but needs A, and can therefore open only in a later pass. The stored list ends
// after two candidates, and C, which has no entry, starts as in a new game and is offered.
TEST_F(GameManagerTest, AFullyCommittedClosedCandidateOpensAtStartWithItsSuccessors) {
  // Left while the last units were flying: committed in full, tile still closed.
  Store().SetString("allHexOpeningConditionLevel",
                    R"({"Items":[{"id":"Home","tilesForOpening":[{"conditions":[{"resourceType":0,"targetValue":5,"actuallyValue":5}]},)"
                    R"({"conditions":[{"resourceType":1,"targetValue":3,"actuallyValue":3}]}]}]})");
  engine::ScopedMemoryLog log;
  Load();
  Frame();
  EXPECT_TRUE(hidden[0]->Visibility());
  EXPECT_TRUE(hidden[1]->Visibility()) << "B, complete too, opened in the pass after A";
  EXPECT_EQ(log->Count("[info] hex.Open(tileForOpening): Home A"), 1);
  EXPECT_EQ(log->Count("[info] hex.Open(tileForOpening): Home B"), 1);
  EXPECT_EQ(holder->GetInputPlace(&Candidate(0)), nullptr);
  EXPECT_NE(holder->GetInputPlace(&Candidate(2)), nullptr);
}

// Pause, resume, pause gives two saves: a resume writes nothing, and an earlier save does not hold
// back a later one.
TEST_F(GameManagerTest, PausingSavesEachTimeAndResumingDoesNot) {
  Load();
  Frame();
  engine::ScopedMemoryLog log;
  scene->ApplicationPause(true);
  scene->ApplicationPause(false);
  scene->ApplicationPause(true);
  EXPECT_EQ(log->Count("[info] Save my game on scene Level"), 2);
  EXPECT_TRUE(Store().HasKey("player"));
}

// Loading strips the "AntiSpill_" prefix and so reads "openedTilesLevel", where A is listed.
// Saving uses the full scene name, so the two keys differ and progress under the plain name is not
// overwritten.
TEST_F(GameManagerTest, TheMapIsLoadedWithoutAntiSpillButSavedUnderTheFullName) {
  Store().SetString("openedTilesLevel", R"({"Items":["A"]})");
  Load("AntiSpill_Level");
  Frame();
  EXPECT_TRUE(hidden[0]->Visibility());
  scene->ApplicationQuit();
  EXPECT_EQ(Store().GetString("openedTilesAntiSpill_Level"), R"({"Items":["A"]})");
}

// Three sorts of damage at once: a list with one good entry among bad ones, a text that is no
// JSON, and a member of the wrong type. Each is logged and none may stop the steps after it, so A
// opens, B is offered and the tools get a new game's level 1.
TEST_F(GameManagerTest, UnreadableStoredDataIsSkippedAndTheGameStaysPlayable) {
  Store().SetString("openedTilesLevel", R"({"Items":["A", 7, "Nowhere"]})");
  Store().SetString("allHexOpeningConditionLevel", "not json");
  Store().SetString("player", R"({"id":"Player","inventory":{"resources":"lots"}})");
  engine::ScopedMemoryLog log;
  Load();
  Frame();
  EXPECT_TRUE(hidden[0]->Visibility()) << "what fits is applied";
  EXPECT_GE(log->CountStartingWith("[error] Load openedTilesLevel: "), 1);
  EXPECT_EQ(log->CountStartingWith("[error] Load allHexOpeningConditionLevel: "), 1);
  EXPECT_NE(holder->GetInputPlace(&Candidate(1)), nullptr) << "later start-up steps ran";
  EXPECT_EQ(player->GetInventory().GetWeaponLevelByType(WeaponType::Axe).Value(), 1);

  // Saving writes fresh data under the normal keys, which would destroy what could not be read.
  // The stored text is therefore kept word for word under the same key with ".unreadable" added.
  scene->ApplicationQuit();
  EXPECT_EQ(Store().GetString("allHexOpeningConditionLevel.unreadable"), "not json");
  EXPECT_EQ(Store().GetString("openedTilesLevel.unreadable"), R"({"Items":["A", 7, "Nowhere"]})");
  EXPECT_EQ(Store().GetString("openedTilesLevel"), R"({"Items":["A"]})");
  EXPECT_EQ(Store().GetString("player.unreadable"), R"({"id":"Player","inventory":{"resources":"lots"}})");
}

TEST_F(GameManagerTest, TheStartHandsThePlayersInventoryToTheTutorial) {
  Load();
  // The tutorial is added after the build but before the first frame, which is when the inventory
  // is handed over. Created after that frame, it would miss the handover.
  auto* tutorial = scene->CreateObject("Tutorial")->AddComponent<TutorialAnalytics>();
  tutorial->targetCollectionWoodQuantity = 3;
  Frame();
  // Three Wood meets the target of 3 exactly, so the step advances only if the tutorial is
  // listening to this same inventory.
  player->GetInventory().AddResourceByType(ResourceType::Wood, 3);
  EXPECT_EQ(tutorial->CurrentStep(), static_cast<int>(TutorialAnalytics::Step::get_resource_wood))
      << "the tutorial follows the inventory the game manager handed over";
}

}  // namespace

TEST_F(GameManagerTest, ADamagedInventoryKeepsWhatWasReadableAndTellsItOnce) {
  struct Case {
    const char* name;
    std::string resources;  // the stored "resources" array
    int wood, stone;        // after the load
  };
  // Key 0 is Wood and key 1 is Stone. One bad pair costs only itself, and the pairs after it still
  // load. Of duplicates the first counts, so Wood is 4 and not 50 or 70, and a negative count
  // leaves Wood at 0.
  const std::vector<Case> cases = {
      {"a pair without its key", R"([{"value":99},{"key":0,"value":4},{"key":1,"value":6}])", 4, 6},
      {"a pair that is no object", R"([5,{"key":0,"value":4},{"key":1,"value":6}])", 4, 6},
      {"a kind listed twice", R"([{"key":0,"value":4},{"key":1,"value":6},{"key":0,"value":50}])", 4, 6},
      {"a negative count", R"([{"key":0,"value":-3},{"key":1,"value":6}])", 0, 6},
      {"an unknown kind", R"([{"key":42,"value":3},{"key":0,"value":4},{"key":1,"value":6}])", 4, 6},
      {"a member given twice", R"([{"key":0,"value":4,"value":70},{"key":1,"value":6}])", 4, 6},
  };
  // Tools: a level outside 1..1000 is left out and the tool keeps a new game's level.
  {
    // Both are cleared for each case, so that neither stored values nor the record of unreadable
    // data from the case before can affect this one.
    SaveStore::ForgetUnreadable();
    Store().DeleteAll();
    // Tool keys 0, 1 and 2 are Axe, Sword and Pick. Level 0 lies below the range and 2000000000
    // above it, so both tools stay at 1, while the Pick takes its 3 and the Wood loads as usual.
    Store().SetString("player", R"({"id":"Player","inventory":{"resources":[{"key":0,"value":4}],)"
                                R"("weapons":[{"key":0,"value":0},{"key":1,"value":2000000000},{"key":2,"value":3}]}})");
    engine::ScopedMemoryLog log;
    Load();
    Frame();
    EXPECT_EQ(player->GetInventory().GetWeaponLevelByType(WeaponType::Axe).Value(), 1);
    EXPECT_EQ(player->GetInventory().GetWeaponLevelByType(WeaponType::Sword).Value(), 1);
    EXPECT_EQ(player->GetInventory().GetWeaponLevelByType(WeaponType::Pick).Value(), 3);
    EXPECT_EQ(player->GetInventory().GetResourcesByType(ResourceType::Wood).Value(), 4);
    EXPECT_EQ(log->CountStartingWith("[error] Load player: tool Axe is 0, outside 1..1000"), 1);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveStore::ForgetUnreadable();
    Store().DeleteAll();
    const std::string text = R"({"id":"Player","inventory":{"resources":)" + c.resources +
                             R"(,"weapons":[{"key":0,"value":3},{"key":1,"value":2}]}})";
    Store().SetString("player", text);
    engine::ScopedMemoryLog log;
    Load();
    Frame();
    Inventory& inventory = player->GetInventory();
    EXPECT_EQ(inventory.GetResourcesByType(ResourceType::Wood).Value(), c.wood);
    EXPECT_EQ(inventory.GetResourcesByType(ResourceType::Stone).Value(), c.stone);
    EXPECT_EQ(inventory.GetWeaponLevelByType(WeaponType::Axe).Value(), 3) << "the tools stay";
    EXPECT_EQ(inventory.GetWeaponLevelByType(WeaponType::Sword).Value(), 2);
    // However a case is damaged, the player's data gives one error line, not one for each bad
    // pair.
    EXPECT_EQ(log->CountStartingWith("[error] Load player: "), 1);
    scene->ApplicationQuit();
    // The whole text is kept, including the parts that loaded well, so nothing of the damaged
    // inventory is lost when the new one is saved.
    EXPECT_EQ(Store().GetString("player.unreadable"), text);
  }
}

TEST_F(GameManagerTest, ThousandsOfUnknownTileIdsGiveOneLine) {
  std::string ids;
  // The index at the end makes each id different, so the ids cannot be merged as duplicates.
  // Number 7 is 100000 characters long, to show that a huge id does not swell the log. The known
  // "A" comes last, after 5000 misses, and must still open.
  for (int i = 0; i < 5000; ++i) ids += (i ? ",\"" : "\"") + std::string(i == 7 ? 100000 : 3, 'x') + std::to_string(i) + "\"";
  Store().SetString("openedTilesLevel", R"({"Items":[)" + ids + R"(,"A"]})");
  engine::ScopedMemoryLog log;
  Load();
  Frame();
  EXPECT_TRUE(hidden[0]->Visibility());
  ASSERT_EQ(log->CountStartingWith("[error] Load openedTilesLevel: "), 1);
  for (const std::string& line : log->Lines())
    if (line.rfind("[error] Load", 0) == 0) {
      EXPECT_LE(line.size(), 200u + 8u) << line.substr(0, 300);
      // One of the 5000 unknown ids is reported and the other 4999 are only counted.
      EXPECT_NE(line.find("(and 4999 more)"), std::string::npos) << line;
    }
}
