/*
 * Plays levels in-process with the automatic player on an in-memory settings store, to check that
 * a generated planet's save stays apart from the demo's. The fixture makes its own store the
 * global one, so successive Play calls within a test share saved progress but not a scene. The
 * last test instead runs the real program to make a planet file in a temporary folder.
 */
#include "app/NewPlanet.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/LevelGenerator.h"
#include "app/LevelLoader.h"
#include "app/LevelWriter.h"
#include "app/autoplay/AutoPlayer.h"
#include "core/Constants.h"
#include "core/GameManager.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/Button.h"
#include "planet/Hexsphere.h"
#include "support/RunProgram.h"
#include "opening/HiddenTile.h"
#include "ui/GameOverScreen.h"

namespace {

class NewPlanetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The planet list is static and outlives a scene, so it is emptied here, in Play and in
    // TearDown; entries left by an earlier scene would otherwise still be there when a level is
    // built.
    Hexsphere::planetInstances.clear();
    engine::SetPrefs(store.get());
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Random::Seed(1);
    engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  }
  void TearDown() override {
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
    // SetPrefs was given a raw pointer, and the store dies with the fixture after TearDown, so the
    // global pointer is dropped first.
    engine::SetPrefs(nullptr);
    Hexsphere::planetInstances.clear();
  }
  /// Builds `level` and lets the built-in player play it for `seconds`.
  std::unique_ptr<engine::Scene> Play(const LevelFile& level, double seconds) {
    Hexsphere::planetInstances.clear();
    auto scene = std::make_unique<engine::Scene>(level.sceneName);
    BuildLevel(*scene, level);
    // The bot lives only for this call, so the returned scene no longer has an automatic player.
    AutoPlayer bot(*scene);
    bot.SetOutput([](const std::string&) {});
    // Steps are fixed at 1/60 s of game time whatever the wall clock says: 40 seconds make 2400
    // frames, 0.5 make 30.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) scene->Frame(1.0f / 60.0f);
    return scene;
  }
  std::map<std::string, std::string> Saved() {
    std::map<std::string, std::string> saved;
    // Reads the entry both as text and as a number and joins the two, so a change seen through
    // either getter shows up in the comparison.
    for (const auto& entry : store->List()) saved[entry.key] = store->GetString(entry.key, "?") + "/" + std::to_string(store->GetInt(entry.key, -1));
    return saved;
  }
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
};

TEST_F(NewPlanetTest, ThePlanetsGameIsSavedApartAndTheDemosProgressIsKept) {
  const LevelFile demo = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  auto scene = Play(demo, 40.0);
  auto* over = scene->FindFirst<GameOverScreen>();
  ASSERT_NE(over, nullptr);
  // Opened directly, so the test need not play the demo to its win.
  over->Show();
  ASSERT_TRUE(over->newPlanet);
  over->newPlanet->Click();
  GameManager* manager = scene->FindFirst<GameManager>();
  ASSERT_TRUE(manager->NewPlanetRequested());
  EXPECT_FALSE(manager->NewGameStarted()) << "nothing of this level is cleared";
  const auto demoSave = Saved();
  ASSERT_TRUE(demoSave.count(Constants::OPENED_TILES + "demo")) << "the request saved the demo";
  ASSERT_TRUE(demoSave.count(Constants::PLAYER));
  scene.reset();  // dropped without quitting, as the program does

  GenerateOptions options;
  options.seed = 2;
  options.size = PlanetSize::Small;
  const auto generated = GenerateLevel(options, 0);
  ASSERT_TRUE(generated);
  // The generated level goes through its text form and back, so what is played is what a written
  // file would hold.
  const LevelFile planet = ParseLevelFile("planet.json", WriteLevelText(*generated));
  scene = Play(planet, 40.0);
  scene->ApplicationQuit();
  scene.reset();

  const auto after = Saved();
  for (const auto& [key, value] : demoSave) {
    // rfind(..., 0) == 0 tests for a prefix. "nalytic" without its first letter matches both
    // capitalisations.
    if (key.rfind("Settings.", 0) == 0 || key.find("nalytic") != std::string::npos || key.find("TIME") != std::string::npos)
      continue;  // shared settings and play-time counters move on
    ASSERT_TRUE(after.count(key)) << key;
    EXPECT_EQ(after.at(key), value) << key;
  }
  EXPECT_TRUE(after.count(Constants::OPENED_TILES + planet.sceneName)) << "the planet saved under its own name";
  // The demo's character record sits under the bare PLAYER key, so the planet's needs the scene
  // name appended or it would overwrite it.
  EXPECT_TRUE(after.count(Constants::PLAYER + planet.sceneName)) << "with a character record of its own";

  // Back on the demo, its tiles are open as they were.
  scene = Play(demo, 0.5);
  int opened = 0;
  for (HiddenTile* t : scene->FindAll<HiddenTile>()) opened += t->Visibility() ? 1 : 0;
  EXPECT_GT(opened, 0);
}

TEST_F(NewPlanetTest, EveryPressTakesTheNextSeed) {
  EXPECT_EQ(TakeNextPlanetSeed(), 1u);
  EXPECT_EQ(TakeNextPlanetSeed(), 2u);
  store->SetInt(kNextPlanetSeedKey, -5);  // a damaged value starts over
  EXPECT_EQ(TakeNextPlanetSeed(), 1u);
  EXPECT_EQ(PlanetFilePath("/d", 7), "/d/planets/planet-7.json");
}

TEST(NewPlanetProgram, TheProgramMakesThePlanetFileOnceAndItLoads) {
  TempDir data;
  std::string error;
  const auto path = MakePlanetFile(HEXPLANET_BINARY, data.Path(), 3, error);
  ASSERT_TRUE(path) << error;
  EXPECT_EQ(*path, PlanetFilePath(data.Path(), 3));
  const LevelFile level = ReadLevelFile(*path);
  EXPECT_EQ(level.sceneName, "planet-3");
  const std::string text = ReadFile(*path);
  // A program that cannot run still succeeds for seed 3 because the file exists; seed 4 has no
  // file, so the same path fails and fills the error.
  ASSERT_TRUE(MakePlanetFile("/nonexistent/program", data.Path(), 3, error)) << "made once, then kept";
  EXPECT_EQ(ReadFile(*path), text);
  EXPECT_FALSE(MakePlanetFile("/nonexistent/program", data.Path(), 4, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
