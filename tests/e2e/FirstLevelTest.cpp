// The first level played end to end through the character's joystick alone: gathering wood at a
// tree, delivering it to an input place, opening the tile, saving on quit and restoring the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "app/LevelLoader.h"
#include "combat/Weapon.h"
#include "engine/controls/Joystick.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/visual/MeshRenderer.h"
#include "inventory/ResourceController.h"
#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/Player.h"
#include "player/UnitFixture.h"
#include "support/RunProgram.h"
#include "e2e/Stick.h"

namespace {

constexpr float kFrame = 0.02f;

// The first level's map: the character starts on 11 beside a tree on 12; the holder on 13
// offers 42 for 8 Wood, then 14 (which needs 42 open); the holder on 42 offers 43.
constexpr int kTreeTile = 12;
constexpr int kHolderTile = 13;
constexpr int kFirstHidden = 42;
constexpr int kNeedsFirst = 14;
constexpr int kBehindFirst = 43;

class FirstLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    Hexsphere::planetInstances.clear();
    engine::SetPrefs(store.get());
    level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/first.json");
  }
  void TearDown() override {
    scene.reset();
    engine::SetPrefs(nullptr);
  }

  /// A fresh scene of the level, as at a start of the game, with its first frame run.
  void Load() {
    scene.reset();
    Hexsphere::planetInstances.clear();
    scene = std::make_unique<engine::Scene>(level.sceneName);
    BuildLevel(*scene, level);
    Frame();
    hero = scene->FindFirst<Player>();
    joystick = scene->FindFirst<engine::Joystick>();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(joystick, nullptr);
    stick = std::make_unique<Stick>(*joystick, hero->GetTransform());
  }
  void Frame() { scene->Frame(kFrame); }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) Frame();
  }
  /// Runs frames until `done` holds, at most `seconds`; false when time ran out.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  /// Steers toward wherever `goal` says until `done` holds, then lets go of the stick.
  bool SteerUntil(const std::function<glm::vec3()>& goal, const std::function<bool()>& done, double seconds) {
    const bool reached = RunUntil(
        [&] {
          if (done()) return true;
          stick->Toward(goal());
          return false;
        },
        seconds);
    stick->Release();
    return reached;
  }

  Tile& TileNo(int index) { return *scene->FindFirst<Hexsphere>()->tiles.at(static_cast<std::size_t>(index)); }
  HiddenTile& Hidden(int index) { return *TileNo(index).GetComponent<HiddenTile>(); }
  HexOpeningCondition& Holder(int index) { return *TileNo(index).GetComponent<HexOpeningCondition>(); }
  TileForOpening& CandidateOf(int holder, int next) {
    for (auto& c : Holder(holder).tileForOpenings)
      if (c->GetTile() == &Hidden(next)) return *c;
    throw std::runtime_error("no such candidate");
  }
  InputPlace* PlaceFor(int holder, int next) { return Holder(holder).GetInputPlace(&CandidateOf(holder, next)); }
  /// The source standing on a tile, or nullptr.
  ResourceController* SourceOn(int index) {
    for (ResourceController* source : scene->FindAll<ResourceController>())
      if (source->Object().Parent() == &TileNo(index).Object()) return source;
    return nullptr;
  }
  int Held(ResourceType type) { return hero->GetInventory().GetResourcesByType(type).Value(); }
  Weapon* InHand() { return hero->weaponSwitcher ? hero->weaponSwitcher->CurrentWeapon() : nullptr; }
  /// Every key of the store with its text.
  std::vector<std::pair<std::string, std::string>> Stored() {
    std::vector<std::pair<std::string, std::string>> all;
    for (const engine::StoredEntry& e : store->List()) all.emplace_back(e.key, store->GetString(e.key));
    std::sort(all.begin(), all.end());
    return all;
  }

  unitfixture::HapticsProbe haptics;
  unitfixture::GameAssets assets;
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
  LevelFile level;
  std::unique_ptr<engine::Scene> scene;
  Player* hero = nullptr;
  engine::Joystick* joystick = nullptr;
  std::unique_ptr<Stick> stick;
};

}  // namespace

TEST_F(FirstLevel, GatherDeliverOpenSaveAndRestoreThroughTheJoystickAlone) {
  Load();
  ASSERT_NE(PlaceFor(kHolderTile, kFirstHidden), nullptr);
  EXPECT_EQ(PlaceFor(kHolderTile, kNeedsFirst), nullptr) << "needs 42 open";
  EXPECT_FALSE(Hidden(kFirstHidden).Object().ActiveSelf());
  EXPECT_EQ(SourceOn(kFirstHidden), nullptr);
  Run(0.7);  // the tree grows in

  // Up to the tree: the axe comes out and the swings begin.
  ResourceController* tree = SourceOn(kTreeTile);
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(SteerUntil([&] { return tree->GetTransform().Position(); },
                         [&] { return InHand() && InHand()->Visibility(); }, 5.0));
  EXPECT_EQ(InHand()->GetWeaponType(), WeaponType::Axe);
  EXPECT_TRUE(hero->isAttack);

  // Each unit comes from one connecting swing, while the hit window is open.
  int hits = 0;
  int outsideWindow = 0;
  InHand()->SubscribeOnDamageEntity(engine::Callback<Entity&>([&](Entity&) {
    ++hits;
    if (!InHand()->collider->Enabled()) ++outsideWindow;
  }));
  std::vector<int> gains;
  int last = Held(ResourceType::Wood);
  ASSERT_TRUE(RunUntil(
      [&] {
        const int now = Held(ResourceType::Wood);
        if (now != last) gains.push_back(now - last), last = now;
        return now >= 9;
      },
      30.0));
  EXPECT_EQ(gains, std::vector<int>(9, 1)) << "max(axe 1 - tree 1, 1) a swing";
  EXPECT_EQ(hits, 9);
  EXPECT_EQ(outsideWindow, 0);
  EXPECT_FLOAT_EQ(tree->Capacity(), 30.0f - 9.0f);
  // Below three quarters of its stock the tree stands in pieces, and the top one flew off.
  ASSERT_EQ(tree->pices.size(), 4u);
  EXPECT_FALSE(tree->fullModel->ActiveSelf());
  EXPECT_EQ(tree->pices[3]->picesList.at(0)->GetTransform().Parent(), nullptr);
  EXPECT_EQ(tree->pices[2]->picesList.at(0)->GetTransform().Parent(), &tree->pices[2]->GetTransform());

  // Into the input place: two batches, 5 then 3, one 0.05 s tick apart (waits end on frames).
  Condition& wood = *CandidateOf(kHolderTile, kFirstHidden).AllConditions().at(0);
  std::vector<std::pair<int, double>> commits;
  ASSERT_TRUE(SteerUntil([&] { return PlaceFor(kHolderTile, kFirstHidden)->GetTransform().Position(); },
                         [&] { return hero->isInInputPlace; }, 10.0));
  EXPECT_FALSE(hero->isAttack) << "left the tree";
  ASSERT_TRUE(RunUntil(
      [&] {
        if (commits.empty() || commits.back().first != wood.ActuallyValue())
          if (wood.ActuallyValue() > 0) commits.emplace_back(wood.ActuallyValue(), engine::Time::GameTime());
        return wood.ActuallyValue() == 8;
      },
      2.0));
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_EQ(commits[0].first, 5);
  EXPECT_NEAR(commits[1].second - commits[0].second, 0.05, kFrame + 1e-6);
  EXPECT_EQ(Held(ResourceType::Wood), 9 - 8);
  EXPECT_FALSE(Hidden(kFirstHidden).Visibility()) << "the batches are still flying";

  // The last arrival opens 42: it pops in, then its tree appears; 14 and 43 are offered.
  ASSERT_TRUE(RunUntil([&] { return Hidden(kFirstHidden).Visibility(); }, 3.0));
  Frame();
  EXPECT_EQ(store->GetString("openedTilesfirst", "{}"), R"({"Items":["Tile_42"]})")
      << "the opening is saved by the end of the next frame, before any quit";
  EXPECT_EQ(wood.CurrentValue().Value(), 8);
  EXPECT_LT(Hidden(kFirstHidden).GetComponent<engine::MeshRenderer>()->DrawScale(), 0.5f) << "growing from nothing";
  EXPECT_EQ(SourceOn(kFirstHidden), nullptr) << "resources come when the animation ends";
  EXPECT_EQ(PlaceFor(kHolderTile, kFirstHidden), nullptr);
  EXPECT_NE(PlaceFor(kHolderTile, kNeedsFirst), nullptr);
  EXPECT_NE(PlaceFor(kFirstHidden, kBehindFirst), nullptr);
  Run(0.6);
  EXPECT_FLOAT_EQ(Hidden(kFirstHidden).GetComponent<engine::MeshRenderer>()->DrawScale(), 1.0f);
  EXPECT_EQ(Hidden(kFirstHidden).GetTransform().LocalScale(), glm::vec3(1.0f)) << "nothing on it was scaled";
  ASSERT_NE(SourceOn(kFirstHidden), nullptr);
  EXPECT_EQ(SourceOn(kFirstHidden)->GetResourceType(), ResourceType::Wood);
  EXPECT_FLOAT_EQ(haptics.device.lastIntensity, 0.2f) << "the opening's haptic";

  // Quitting saves every key, byte for byte as the records write it.
  const int woodLeft = Held(ResourceType::Wood);
  scene->ApplicationQuit();
  const std::string inventory = R"({"resources":[{"key":0,"value":)" + std::to_string(woodLeft) +
                                R"(},{"key":1,"value":0},{"key":2,"value":0},{"key":3,"value":0},{"key":4,"value":0},)"
                                R"({"key":5,"value":0},{"key":7,"value":0},{"key":8,"value":0},{"key":6,"value":0}],)"
                                R"("weapons":[{"key":0,"value":1},{"key":2,"value":1},{"key":1,"value":1}]})";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"allHexOpeningConditionfirst",
       R"({"Items":[{"id":"Tile_13","tilesForOpening":[)"
       R"({"conditions":[{"resourceType":0,"targetValue":8,"actuallyValue":8}]},)"
       R"({"conditions":[{"resourceType":0,"targetValue":20,"actuallyValue":0}]}]},)"
       R"({"id":"Tile_42","tilesForOpening":[{"conditions":[{"resourceType":1,"targetValue":5,"actuallyValue":0},)"
       R"({"resourceType":0,"targetValue":10,"actuallyValue":0}]}]}]})"},
      {"npcsfirst", R"({"Items":[]})"},
      {"openedTilesfirst", R"({"Items":["Tile_42"]})"},
      {"player", R"({"id":"Player","inventory":)" + inventory + "}"},
      {"resource_machinesfirst", R"({"Items":[]})"},
      {"weapon_machinesfirst", R"({"Items":[]})"},
  };
  EXPECT_EQ(Stored(), expected);

  // A new start from the same file and store shows the same map, inventory and candidates.
  Load();
  EXPECT_TRUE(Hidden(kFirstHidden).Visibility());
  EXPECT_TRUE(Hidden(kFirstHidden).Object().ActiveSelf());
  EXPECT_FALSE(Hidden(kNeedsFirst).Object().ActiveSelf());
  EXPECT_FALSE(Hidden(kBehindFirst).Object().ActiveSelf());
  EXPECT_NE(SourceOn(kFirstHidden), nullptr) << "an opened tile spawns its sources at once";
  EXPECT_EQ(Held(ResourceType::Wood), woodLeft);
  EXPECT_EQ(CandidateOf(kHolderTile, kFirstHidden).AllConditions().at(0)->ActuallyValue(), 8);
  EXPECT_EQ(PlaceFor(kHolderTile, kFirstHidden), nullptr);
  EXPECT_NE(PlaceFor(kHolderTile, kNeedsFirst), nullptr);
  EXPECT_NE(PlaceFor(kFirstHidden, kBehindFirst), nullptr);
}

TEST(FirstLevelProgram, TheSummaryCountsTheOpenTilesAndQuittingSavesTheMap) {
  TempDir data;
  const std::string prefs = data.File("prefs.sqlite3");
  {
    auto seeded = engine::SettingsStore::Open(prefs);
    seeded->SetString("openedTilesfirst", R"({"Items":["Tile_42"]})");
  }
  ProgramResult run = RunHexplanet({"--headless", "--seconds", "0.5", "--log-level", "warning", "--level",
                                    std::string(HEXPLANET_SOURCE_DIR) + "/levels/first.json", "--data-dir", data.Path()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto summary = nlohmann::json::parse(run.out);
  EXPECT_EQ(summary["level"], "first");
  EXPECT_EQ(summary["tiles_opened"], 1);
  EXPECT_EQ(summary["won"], false);

  auto stored = engine::SettingsStore::Open(prefs);
  EXPECT_EQ(stored->GetString("openedTilesfirst"), R"({"Items":["Tile_42"]})");
  EXPECT_EQ(stored->GetString("allHexOpeningConditionfirst"),
            R"({"Items":[{"id":"Tile_13","tilesForOpening":[)"
            R"({"conditions":[{"resourceType":0,"targetValue":8,"actuallyValue":0}]},)"
            R"({"conditions":[{"resourceType":0,"targetValue":20,"actuallyValue":0}]}]},)"
            R"({"id":"Tile_42","tilesForOpening":[{"conditions":[{"resourceType":1,"targetValue":5,"actuallyValue":0},)"
            R"({"resourceType":0,"targetValue":10,"actuallyValue":0}]}]}]})")
      << "the holder on the opened tile is saved now";
}
