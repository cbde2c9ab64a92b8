// Progress a player keeps, on the bundled demo level played by the built-in player: saves made
// while playing (no quit), the ending shown again by a won save, and a new game that clears
// only this level's save.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/LevelLoader.h"
#include "app/LevelOpening.h"
#include "app/autoplay/AutoPlayer.h"
#include "core/AutoSave.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"
#include "planet/Hexsphere.h"
#include "player/UnitFixture.h"
#include "analytics/TutorialAnalytics.h"
#include "app/GoalHints.h"
#include "combat/Enemy.h"
#include "crafting/ResourceCraftMachine.h"
#include "crafting/WeaponCraftMachine.h"
#include "inventory/ResourceController.h"
#include "opening/ANpc.h"
#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "opening/InputPlace.h"
#include "player/Player.h"
#include "ui/GameOverScreen.h"
#include "ui/GoalLine.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class DemoProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetPrefs(store.get());
    level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  }
  void TearDown() override {
    bot.reset();
    scene.reset();
    engine::SetPrefs(nullptr);
  }
  /// A start of the game: the level built in a fresh scene, its first frame run; no quit of the
  /// scene before (as after a kill).
  void Start(bool autoplay) {
    bot.reset();
    scene.reset();
    Hexsphere::planetInstances.clear();
    scene = std::make_unique<engine::Scene>(level.sceneName);
    BuildLevel(*scene, level);
    if (autoplay) {
      bot = std::make_unique<AutoPlayer>(*scene);
      bot->SetOutput([](const std::string&) {});
    }
    scene->Frame(kFrame);
  }
  template <class F>
  bool RunUntil(F&& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      scene->Frame(kFrame);
    }
    return done();
  }
  GameOverScreen& Ending() { return *scene->FindFirst<GameOverScreen>(); }
  AutoSave& Saver() { return *scene->FindFirst<AutoSave>(); }

  unitfixture::HapticsProbe haptics;
  unitfixture::GameAssets assets;
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
  LevelFile level;
  std::unique_ptr<engine::Scene> scene;
  std::unique_ptr<AutoPlayer> bot;
};

TEST_F(DemoProgress, EachOpeningIsSavedAtOnceAndAnIdleGameSavesEveryPeriod) {
  Start(true);
  EXPECT_FALSE(store->HasKey("openedTilesdemo")) << "a new game has nothing to save yet";
  ASSERT_TRUE(RunUntil([&] { return OpenedTileCount(*scene) == 2; }, 120.0));
  // Tiles open as the last delivery lands, late in a frame; the save follows at the end of the next.
  scene->Frame(kFrame);
  EXPECT_EQ(Saver().LastSaveTime(), engine::Time::GameTime());
  // Killed now, the next start has both tiles.
  Start(false);
  EXPECT_EQ(OpenedTileCount(*scene), 2);

  // Standing idle, the game saves each period of the setting (set by hand, as text).
  store->SetString(AutoSave::kPeriodKey, "5");
  Start(false);
  EXPECT_FLOAT_EQ(Saver().Period(), 5.0f);
  scene->Frame(kFrame);
  EXPECT_EQ(Saver().SaveCount(), 0);
  for (int i = 0; i < static_cast<int>(12.0 / kFrame); ++i) scene->Frame(kFrame);
  EXPECT_EQ(Saver().SaveCount(), 2);
}

TEST(AutoSavePeriod, SettingsOutOfRangeOrNotNumbersFallBackToThirtySeconds) {
  const struct {
    const char* text;
    float period;
    bool problem;
  } cases[] = {{"30", 30.0f, false}, {"7.5", 7.5f, false}, {"1", 1.0f, false},   {"3600", 3600.0f, false},
               {"0", 30.0f, true},   {"-5", 30.0f, true},  {"0.5", 30.0f, true}, {"3601", 30.0f, true},
               {"nan", 30.0f, true}, {"", 30.0f, true},    {"10s", 30.0f, true}};
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FLOAT_EQ(AutoSave::PeriodFrom(c.text, &problem), c.period) << c.text;
    EXPECT_EQ(!problem.empty(), c.problem) << c.text;
  }
}

TEST_F(DemoProgress, AWonGameShowsItsEndingAgainAndNewGameClearsOnlyThisLevel) {
  store->SetInt(AutoSave::kPeriodKey, 20);
  store->SetString("openedTilesfirst", R"({"Items":["Tile_42"]})");  // another level's save
  Start(true);
  ASSERT_TRUE(RunUntil([&] { return bot->Won(); }, 900.0));
  scene->Frame(kFrame);
  ASSERT_TRUE(Ending().IsShown());
  EXPECT_NE(Ending().details->Text().find("15 tiles opened"), std::string::npos) << Ending().details->Text();

  // The win was saved when the scientist was satisfied: a start without a quit shows the ending.
  Start(false);
  scene->Frame(kFrame);
  ASSERT_TRUE(Ending().IsShown());
  EXPECT_EQ(Ending().details->Text().rfind("Play time ", 0), 0u) << Ending().details->Text();
  EXPECT_NE(Ending().details->Text().find("15 tiles opened"), std::string::npos);

  // New game asks first; only a confirmed one clears.
  Ending().newGame->Click();
  EXPECT_TRUE(Ending().IsConfirming());
  EXPECT_TRUE(store->HasKey("openedTilesdemo"));
  Ending().confirmYes->Click();
  for (const char* key : {"player", "openedTilesdemo", "allHexOpeningConditiondemo", "npcsdemo",
                          "resource_machinesdemo", "weapon_machinesdemo"})
    EXPECT_FALSE(store->HasKey(key)) << key;
  for (const char* key : {"openedTilesfirst", "Settings.autosaveSeconds", "TutorialAnalytics.step"})
    EXPECT_TRUE(store->HasKey(key)) << key;
  // The old scene saves nothing more, neither by period nor at quit.
  for (int i = 0; i < static_cast<int>(25.0 / kFrame); ++i) scene->Frame(kFrame);
  scene->ApplicationQuit();
  EXPECT_FALSE(store->HasKey("openedTilesdemo"));
  EXPECT_FALSE(store->HasKey("player"));

  Start(false);
  scene->Frame(kFrame);
  EXPECT_EQ(OpenedTileCount(*scene), 0);
  EXPECT_FALSE(Ending().IsShown());
}

/// The conditions still open at the demander standing at `place`, or empty.
std::vector<Condition*> OpenAt(engine::Scene& scene, const engine::SceneObject& place) {
  for (HexOpeningCondition* holder : scene.FindAll<HexOpeningCondition>())
    for (const auto& candidate : holder->tileForOpenings)
      if (InputPlace* shown = holder->GetInputPlace(candidate.get()); shown && &shown->Object() == &place)
        return candidate->GetCondition();
  if (auto* npc = place.GetComponent<ANpc>()) return npc->GetCondition();
  return {};
}

/// The shown input place of the candidate opening the hidden tile on `tileObject`, or nullptr.
engine::SceneObject* PlaceOpening(engine::Scene& scene, const void* tileObject) {
  for (HexOpeningCondition* holder : scene.FindAll<HexOpeningCondition>())
    for (const auto& candidate : holder->tileForOpenings)
      if (candidate->GetTile() && &candidate->GetTile()->Object() == tileObject)
        if (InputPlace* place = holder->GetInputPlace(candidate.get())) return &place->Object();
  return nullptr;
}

// The built-in player wins the demo through the joystick while the line is read every frame, as
// the HUD reads it: it follows the tutorial, then tiles and NPCs, and every target fits its words.
TEST_F(DemoProgress, TheGoalLineFollowsTheTutorialAndPointsAtWhatThePlayerCanDo) {
  Start(true);
  auto* tutorial = scene->FindFirst<TutorialAnalytics>();
  ASSERT_NE(tutorial, nullptr);
  GoalLine* line = scene->FindFirst<GoalLine>();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->shown);
  EXPECT_EQ(line->kind, GoalLine::Kind::Gather);
  EXPECT_EQ(line->text, "Gather Wood with your axe (0/10)");
  ASSERT_NE(line->target.Get(), nullptr);
  EXPECT_EQ(line->target->GetComponent<ResourceController>()->GetResourceType(), ResourceType::Wood);

  Player* player = scene->FindFirst<Player>();
  std::map<int, std::set<std::string>> textsByStep;  // tutorial step -> lines seen
  std::set<GoalLine::Kind> kinds;
  int payableDeliveries = 0;
  int climberDeliveries = 0;
  std::string last;
  int stepBefore = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (bot->Won()) return true;
        // A step reached late in a frame (as the wood lands) shows in the line of the next one.
        textsByStep[stepBefore].insert(line->text);
        stepBefore = tutorial->CurrentStep();
        kinds.insert(line->kind);
        engine::SceneObject* target = line->target.Get();
        if (line->text == last || !target) return false;
        last = line->text;
        SCOPED_TRACE(line->text);
        switch (line->kind) {
          case GoalLine::Kind::Gather:
            EXPECT_NE(target->GetComponent<ResourceController>(), nullptr);
            break;
          case GoalLine::Kind::Deliver: {
            // The player holds everything the place still asks for.
            const std::vector<Condition*> open = OpenAt(*scene, *target);
            EXPECT_FALSE(open.empty());
            for (Condition* c : open)
              EXPECT_GE(player->GetInventory().GetResourcesByType(c->GetResourceType()).Value(), c->GetNeedResource());
            if (target->GetComponent<InputPlace>()) ++payableDeliveries;
            // On the climber step the line pays into the climber tile's place once it is offered.
            if (stepBefore == 2 && tutorial->CurrentStep() == 2) {
              if (engine::SceneObject* climber = PlaceOpening(*scene, tutorial->climberTile.Object())) {
                EXPECT_EQ(target, climber);
                ++climberDeliveries;
              }
            }
            break;
          }
          case GoalLine::Kind::Craft:
            EXPECT_TRUE(target->GetComponent<ResourceCraftMachine>() || target->GetComponent<WeaponCraftMachine>());
            break;
          case GoalLine::Kind::Trade:
          case GoalLine::Kind::Fight:
            EXPECT_TRUE(target->GetComponent<ANpc>() || target->GetComponent<Enemy>());
            break;
          case GoalLine::Kind::None: ADD_FAILURE() << "a target without a goal"; break;
        }
        return false;
      },
      900.0));
  // Through the wood step the line counts the tutorial's wood; after it, it never does again.
  for (const std::string& text : textsByStep[0]) {
    if (!text.empty()) {
      EXPECT_NE(text.find("/10)"), std::string::npos) << text;
    }
  }
  for (int step = 1; step <= 4; ++step) {
    for (const std::string& text : textsByStep[step]) EXPECT_EQ(text.find("/10)"), std::string::npos) << text;
  }
  EXPECT_TRUE(textsByStep[3].count("Make Plank at the Sawmill")) << "the plank step points at the machine";
  EXPECT_GE(payableDeliveries, 3);
  EXPECT_GE(climberDeliveries, 1);
  for (GoalLine::Kind kind : {GoalLine::Kind::Gather, GoalLine::Kind::Deliver, GoalLine::Kind::Craft, GoalLine::Kind::Fight})
    EXPECT_TRUE(kinds.count(kind)) << static_cast<int>(kind);
  for (int i = 0; i < 20; ++i) scene->Frame(kFrame);
  EXPECT_EQ(line->text, "") << "a won level asks for nothing more";

  // The setting hides the line from the next start.
  store->SetString(GoalHints::kShownKey, "0");
  Start(false);
  EXPECT_FALSE(scene->FindFirst<GoalLine>()->shown);
}

}  // namespace
