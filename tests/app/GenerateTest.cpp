/*
 * Tests planet generation at three levels: the tile numbering and level text in process, the retry
 * loop around the level check, and the installed command run as a separate program. The fixture
 * tests share an in-memory settings store and a cleared planet list, and pass levels around as
 * text, so what they build has been through the writer and the loader. The program tests look at
 * exit status, standard output, standard error and the files left behind.
 */
#include "app/GenerateCommand.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

#include "app/LevelLoader.h"
#include "app/LevelWriter.h"
#include "engine/assets/Assets.h"
#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "support/RunProgram.h"

namespace {

using Json = nlohmann::json;

// The fixture owns the settings store that the global prefs pointer refers to. TearDown resets
// that pointer before the member store is destroyed, so nothing is left dangling for the next
// test.
class GenerateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Hexsphere::planetInstances.clear();
    engine::SetPrefs(store.get());
    engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  }
  void TearDown() override {
    engine::SetPrefs(nullptr);
    Hexsphere::planetInstances.clear();
  }
  // Returns an empty string when GenerateLevel gives no level for this sub-seed, so a caller
  // comparing two texts must first check that one is not empty.
  static std::string Text(std::uint32_t seed, PlanetSize size = PlanetSize::Medium, int subSeed = 0, int detail = 2) {
    GenerateOptions options;
    options.seed = seed;
    options.size = size;
    options.detail = detail;
    const auto level = GenerateLevel(options, subSeed);
    return level ? WriteLevelText(*level) : std::string();
  }
  /// Every kind of component in the built level, inactive objects included.
  std::set<std::string> ComponentKinds(const LevelFile& level) {
    // Planets register in a static list that outlives a scene, so each build starts from an empty
    // one.
    Hexsphere::planetInstances.clear();
    engine::Scene scene(level.sceneName);
    BuildLevel(scene, level);
    std::set<std::string> kinds;
    for (engine::SceneObject* object : scene.AllObjects())
      for (const auto& component : object->Components()) kinds.insert(typeid(*component).name());
    return kinds;
  }
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
};

TEST_F(GenerateTest, TheGeneratorNumbersTilesAsTheBuiltPlanetDoes) {
  for (int detail : {2, 3, 4}) {
    SCOPED_TRACE(detail);
    const LevelFile level = ParseLevelFile("p.json", R"({"planet": {"detailLevel": )" + std::to_string(detail) + "}}");
    engine::Scene scene(level.sceneName);
    BuildLevel(scene, level);
    const Hexsphere* planet = scene.FindFirst<Hexsphere>();
    ASSERT_NE(planet, nullptr);
    const PlanetTopology topology = PlanetTiles(detail);
    ASSERT_EQ(topology.neighbours.size(), planet->tiles.size());
    // Maps each built tile back to its position in planet->tiles, the number the generator would
    // use for it.
    std::map<const Tile*, int> index;
    for (std::size_t i = 0; i < planet->tiles.size(); ++i) index[planet->tiles[i].Get()] = static_cast<int>(i);
    for (std::size_t i = 0; i < planet->tiles.size(); ++i) {
      std::vector<int> built;
      for (const auto& n : planet->tiles[i]->neighborTiles) built.push_back(index.at(n.Get()));
      // Vector equality compares order as well as content: the same neighbours listed in another
      // order fail too.
      ASSERT_EQ(built, topology.neighbours[i]) << "tile " << i;
    }
    Hexsphere::planetInstances.clear();
  }
}

TEST_F(GenerateTest, TheSameSeedGivesTheSameBytesAndOtherSeedsOtherPlanets) {
  const std::string text = Text(7);
  // Without this, two failed generations would both be empty and pass as the same bytes.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(Text(7), text);
  EXPECT_NE(Text(8), text);
  EXPECT_NE(Text(7, PlanetSize::Medium, 1), text);
  EXPECT_NE(Text(7, PlanetSize::Large), text);
  EXPECT_EQ(WriteLevelText(ParseLevelText(text)), text) << "written in the canonical form";

  const LevelFile level = ParseLevelFile("x.json", text);
  EXPECT_EQ(level.sceneName, "planet-7");
  EXPECT_EQ(level.json["generator"], (Json{{"seed", 7}, {"subSeed", 0}, {"size", "medium"}}));
  GenerateOptions large;
  large.seed = 7;
  large.size = PlanetSize::Large;
  large.detail = 3;
  // Size and detail enter the name here, while the medium planet at detail 2 above is plain
  // planet-7.
  EXPECT_EQ(GeneratedSceneName(large), "planet-7-large-3") << "its own save keys";
}

TEST_F(GenerateTest, AGeneratedPlanetHasEveryKindOfComponentTheDemoHas) {
  const std::set<std::string> demo = ComponentKinds(ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json"));
  // A demo that built nothing would leave the loop below with no kinds to look for, and the test
  // would pass emptily.
  ASSERT_GT(demo.size(), 30u) << "the demo builds its systems";
  for (PlanetSize size : {PlanetSize::Small, PlanetSize::Medium, PlanetSize::Large}) {
    SCOPED_TRACE(PlanetSizeName(size));
    const std::set<std::string> generated = ComponentKinds(ParseLevelFile("g.json", Text(3, size)));
    // Checked one way only: a generated planet may have kinds the demo lacks.
    for (const std::string& kind : demo) EXPECT_TRUE(generated.count(kind)) << kind;
  }
}

TEST_F(GenerateTest, AFailedCheckTriesTheNextSubSeedAndTwentyFailuresGiveUp) {
  GenerateOptions options;
  options.seed = 11;
  std::vector<int> tried;
  const auto failUntil = [&tried](int passing) {
    return [&tried, passing](const LevelFile& level, const std::function<void(const std::string&)>&) {
      // Read from the level's own generator record, so the test also shows that each try writes
      // its sub-seed there.
      tried.push_back(level.json["generator"]["subSeed"].get<int>());
      LevelCheckResult r;
      r.hidden = 3;
      r.opened = tried.back() == passing ? 3 : 1;
      r.won = tried.back() == passing;
      return r;
    };
  };
  std::vector<std::string> lines;
  const auto planet = GenerateCheckedPlanet(options, [&](const std::string& l) { lines.push_back(l); }, failUntil(3));
  ASSERT_TRUE(planet);
  EXPECT_EQ(planet->subSeed, 3);
  EXPECT_EQ(tried, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(ParseLevelText(planet->text)["generator"]["subSeed"], 3) << "the file records which";
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("sub-seed 2: check failed") != std::string::npos; }),
            lines.end());

  tried.clear();
  // No sub-seed equals -1, so every try fails until the limit is reached. The empty progress
  // callback must be accepted as well.
  EXPECT_FALSE(GenerateCheckedPlanet(options, {}, failUntil(-1)));
  EXPECT_EQ(tried.size(), static_cast<std::size_t>(kGenerateTries));
}

TEST_F(GenerateTest, TheLoaderRefusesADamagedGeneratorRecord) {
  const struct {
    const char* generator;
    const char* refusal;
  } cases[] = {
      {R"({"seed": -1, "subSeed": 0, "size": "small"})", "generator.seed: expected a whole number from 0 to 4294967295, found -1"},
      {R"({"seed": 4294967296, "subSeed": 0, "size": "small"})", "generator.seed: expected a whole number from 0 to 4294967295"},
      {R"({"seed": 1, "subSeed": 0.5, "size": "small"})", "generator.subSeed: expected a whole number"},
      {R"({"seed": 1, "subSeed": 0, "size": "huge"})", "generator.size: 'huge' is not one of small, medium, large"},
      {R"({"seed": 1, "subSeed": 0, "size": "small", "x": 1})", "generator.x: unknown member"},
  };
  for (const auto& c : cases) {
    try {
      // The generator record is spliced into an otherwise minimal level, so the refusal can be
      // matched to that record. Reaching the next line means nothing was thrown; ADD_FAILURE notes
      // it and lets the remaining cases run.
      ParseLevelFile("g.json", std::string(R"({"planet": {"detailLevel": 1}, "generator": )") + c.generator + "}");
      ADD_FAILURE() << c.generator << " was accepted";
    } catch (const LevelError& e) {
      // A substring match: the message must name the file and the member's path, but may go on
      // after the listed text.
      EXPECT_NE(std::string(e.what()).find(std::string("g.json: ") + c.refusal), std::string::npos) << e.what();
    }
  }
}

TEST(GenerateProgram, BadOptionsPrintOneUsageLineAndExitTwo) {
  TempDir dir;
  const std::vector<std::vector<std::string>> cases = {
      {"generate", "--detail", "5"},
      {"generate", "--detail", "1"},
      {"generate", "--detail", "two"},
      {"generate", "--size", "huge"},
      {"generate", "--seed", "-3"},
      {"generate", "--seed", "4294967296"},
      {"generate", "--seed"},
      {"generate", "--out", ""},
      {"generate", "--out", dir.File("missing/planet.json")},
      {"generate", "--out", dir.Path()},
      {"generate", "--frobnicate"},
  };
  for (const auto& args : cases) {
    const ProgramResult r = RunHexplanet(args);
    SCOPED_TRACE(args.back());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    // Must stop here when empty, as size() - 1 below would wrap around.
    ASSERT_FALSE(r.err.empty());
    // The first newline is also the last character, so the output is exactly one finished line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.err.rfind("hexplanet: generate: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GenerateUsageLine()), std::string::npos) << r.err;
  }
  // A refused output path must not have its missing parent directory created.
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));

  const ProgramResult help = RunHexplanet({"generate", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, GenerateUsageLine() + "\n");
  EXPECT_NE(RunHexplanet({"--help"}).out.find("hexplanet generate [--seed N]"), std::string::npos);
}

TEST(GenerateProgram, WritesTheSameBytesToAFileAsToStandardOutputWithProgressOnStandardError) {
  TempDir dir;
  const std::string path = dir.File("planet.json");
  const ProgramResult toFile = RunHexplanet({"generate", "--seed", "5", "--size", "small", "--out", path});
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_TRUE(toFile.out.empty());
  const ProgramResult toOut = RunHexplanet({"generate", "--seed", "5", "--size", "small"});
  ASSERT_EQ(toOut.status, 0) << toOut.err;
  // Holds only if no progress line leaks into standard output.
  EXPECT_EQ(toOut.out, ReadFile(path));
  // No partial file may remain beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  // A line per stage, the check's start, the autoplay's own progress and the verdict.
  for (const char* line : {"): regions and walls\n", "): sources, machines, NPCs, guards, water and analytics\n",
                           ": check: the built-in player plays it\n", "autoplay: opened Tile_", ": check: won at "})
    EXPECT_NE(toOut.err.find(line), std::string::npos) << line << " in\n" << toOut.err;
}

}  // namespace
