#include "app/LevelLoader.h"

#include <gtest/gtest.h>

#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "support/RunProgram.h"

namespace {

class LevelLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Hexsphere::planetInstances.clear();
    engine::SetPrefs(store.get());
  }
  void TearDown() override { engine::SetPrefs(nullptr); }

  std::string Write(const std::string& text) {
    const std::string path = dir.File("level.json");
    WriteFile(path, text);
    return path;
  }
  /// The refusal of `text`, without the file's name in front; empty when it loads.
  std::string RefusalOf(const std::string& text) {
    const std::string path = Write(text);
    try {
      LevelFile level = ReadLevelFile(path);
      engine::Scene scene(level.sceneName);
      BuildLevel(scene, level);
    } catch (const LevelError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << what;
      return what.substr(path.size() + 2);
    }
    return {};
  }

  TempDir dir;
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
};

TEST_F(LevelLoaderTest, RefusalsNameThePlaceAndWhatIsWrong) {
  const struct {
    const char* level;
    const char* refusal;
  } cases[] = {
      {R"({"planet": )", "byte 12: not valid JSON"},
      {R"([])", "the top level: expected an object, found an array"},
      {R"({"planet": {"detailLevel": 2}, "extra": 1})", "extra: unknown member"},
      {R"({"scene": 5, "planet": {"detailLevel": 2}})", "scene: expected a text, found a number"},
      {R"({"scene": ""})", "scene: the scene name is empty"},
      {R"({})", "the top level: missing member 'planet'"},
      {R"({"planet": {"detailLevel": 9}})", "planet.detailLevel: expected a whole number from 0 to 5, found 9"},
      {R"({"planet": {"detailLevel": 1, "tiles": [{"tile": 42}]}})",
       "planet.tiles[0].tile: expected a whole number from 0 to 41, found 42"},
      {R"({"planet": {"detailLevel": 1, "groupColors": ["green"]}})",
       "planet.groupColors[0]: expected a colour such as \"#3a7d44\", found \"green\""},
      {R"({"planet": {"detailLevel": 1, "tiles": [{"tile": 1, "group": 1}]}})",
       "planet.tiles[0].group: expected a whole number from 0 to 0, found 1"},
      {R"({"planet": {"detailLevel": 1, "tileColliders": "Cone"}})",
       "planet.tileColliders: 'Cone' is not one of Mesh, Sphere, Box"},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(c.level), c.refusal) << c.level;
}

TEST_F(LevelLoaderTest, PlanetIsBuiltWithItsTileSettings) {
  LevelFile level = ReadLevelFile(Write(R"({"scene": "Island", "planet": {"detailLevel": 2, "planetScale": 4,
      "groupColors": ["#102030", "#ffffff80"],
      "tiles": [{"tile": 7, "group": 1, "height": 0.25, "walkable": false, "pathCost": 3}]}})"));
  EXPECT_EQ(level.sceneName, "Island");
  engine::Scene scene(level.sceneName);
  BuildLevel(scene, level);
  Hexsphere* planet = scene.FindFirst<Hexsphere>();
  ASSERT_NE(planet, nullptr);
  EXPECT_EQ(planet->tiles.size(), 162u);
  EXPECT_FLOAT_EQ(planet->planetScale, 4.0f);
  Tile* tile = planet->tiles[7].Get();
  EXPECT_EQ(tile->GroupID, 1);
  EXPECT_FLOAT_EQ(tile->ExtrudedHeight, 0.25f);
  EXPECT_FALSE(tile->navigable);
  EXPECT_EQ(tile->pathCost, 3);
  EXPECT_EQ(planet->GroupMaterials[1]->GetColor(), (engine::Color{1, 1, 1, 128.0f / 255.0f}));
}

TEST_F(LevelLoaderTest, TheSceneIsNamedAfterTheFileUnlessTheLevelNamesIt) {
  EXPECT_EQ(ReadLevelFile(Write(R"({"planet": {"detailLevel": 0}})")).sceneName, "level");
}

TEST(LevelLoaderProgram, ABadOrMissingLevelExitsOneWithOneLine) {
  TempDir data;
  WriteFile(data.File("bad.json"), R"({"planet": {"detailLevel": "high"}})");
  ProgramResult bad = RunHexplanet({"--headless", "--level", data.File("bad.json"), "--data-dir", data.Path()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "hexplanet: " + data.File("bad.json") + ": planet.detailLevel: expected a whole number, found a text\n");
  EXPECT_TRUE(bad.out.empty());

  ProgramResult missing = RunHexplanet({"--headless", "--level", data.File("none.json"), "--data-dir", data.Path()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
}

}  // namespace
