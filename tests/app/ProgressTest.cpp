// Progress a player keeps, on the bundled demo level played by the built-in player: saves made
// while playing (no quit), the ending shown again by a won save, and a new game that clears
// only this level's save.
#include <gtest/gtest.h>

#include <memory>
#include <string>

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
#include "ui/GameOverScreen.h"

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

}  // namespace
