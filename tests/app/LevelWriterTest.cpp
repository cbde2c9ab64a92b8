/*
 * Tests the level writer by comparing its text with exact expected strings and by parsing that
 * text back. The parameterised fixture takes level files from the source tree through write, parse
 * and write again, then builds a scene from the result. The plain tests feed small hand-made
 * documents to WriteLevelText and pin down member order, line layout, number forms and escaping,
 * so a change to the writer's format has to be matched here.
 */
#include "app/LevelWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/LevelLoader.h"
#include "engine/assets/Assets.h"
#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"
#include "support/RunProgram.h"

namespace {

using Json = nlohmann::json;

std::string LevelPath(const std::string& name) { return std::string(HEXPLANET_SOURCE_DIR) + "/levels/" + name; }

class LevelWriterTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The store member is initialised when the fixture is constructed, before SetUp runs, so
  // store.get() already points to the open in-memory store.
  void SetUp() override {
    Hexsphere::planetInstances.clear();
    engine::SetPrefs(store.get());
    engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  }
  void TearDown() override {
    // Preferences are detached here because the store is destroyed with the fixture, after
    // TearDown; otherwise the global setting would keep a dangling pointer into the next test.
    engine::SetPrefs(nullptr);
    Hexsphere::planetInstances.clear();
  }
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
};

TEST_P(LevelWriterTest, ShippedLevelWritesStablyAndLoadsUnchanged) {
  const std::string path = LevelPath(GetParam());
  const Json original = Json::parse(ReadFile(path));
  const std::string text = WriteLevelText(original);

  EXPECT_EQ(ParseLevelText(text), original) << "the text must hold the same document";
  // Writing is a fixed point: parsing the output and writing it again must give the same bytes, so
  // repeated saves cause no spurious differences.
  EXPECT_EQ(WriteLevelText(ParseLevelText(text)), text);
  // Stops the test here on empty text, since back() on an empty string is undefined.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Together with the check above, this requires exactly one newline at the end.
  EXPECT_NE(text.substr(text.size() - 2), "\n\n");

  // The loader takes the written text as it stands, and builds the same level from it.
  const LevelFile level = ParseLevelFile(path, text);
  EXPECT_EQ(level.sceneName, ReadLevelFile(path).sceneName);
  engine::Scene scene(level.sceneName);
  EXPECT_NO_THROW(BuildLevel(scene, level));
}

// The lambda cuts the name at the first dot, so "demo.json" runs as "demo"; GoogleTest does not
// accept dots in parameter names.
INSTANTIATE_TEST_SUITE_P(Levels, LevelWriterTest, ::testing::Values("demo.json", "first.json"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

TEST(LevelWriter, MembersFollowTheDocumentedOrderAndUnknownOnesComeLastByName) {
  // nlohmann keeps keys sorted, so every documented order below differs from the json's own.
  const Json level = Json::parse(R"({
    "zeta": 1, "analytics": {"reviews": "store", "fps": true, "timer": true},
    "player": {"tile": 2}, "sources": [{"resource": "Wood", "tile": 3, "capacity": 60, "extra": 1}],
    "planet": {"tiles": [{"walkable": false, "tile": 4, "height": 0.3}], "detailLevel": 2},
    "holders": [{"candidates": [{"conditions": [{"amount": 5, "resource": "Stone"}], "nextTile": 5}], "tile": 6}],
    "hiddenTiles": [5, {"freq": 0.5, "tile": 7}], "scene": "x",
    "craftMachines": [{"levels": [{"output": [{"level": 2, "weapon": "Axe"}], "input": [{"amount": 1, "resource": "Wood"}], "time": 3}], "tile": 8, "kind": "weapon", "name": "Forge"}]
  })");
  // The layout matters as much as the order. Entries of tiles, holders, sources and craftMachines
  // get a line each, with everything nested inside them kept inline, while hiddenTiles stays on
  // one line and analytics puts each member on its own. The unknown "extra" closes its source
  // entry just as "zeta" closes the document.
  EXPECT_EQ(WriteLevelText(level),
            "{\n"
            "  \"scene\": \"x\",\n"
            "  \"planet\": {\n"
            "    \"detailLevel\": 2,\n"
            "    \"tiles\": [\n"
            "      {\"tile\": 4, \"height\": 0.3, \"walkable\": false}\n"
            "    ]\n"
            "  },\n"
            "  \"hiddenTiles\": [5, {\"tile\": 7, \"freq\": 0.5}],\n"
            "  \"holders\": [\n"
            "    {\"tile\": 6, \"candidates\": [{\"nextTile\": 5, \"conditions\": [{\"resource\": \"Stone\", \"amount\": 5}]}]}\n"
            "  ],\n"
            "  \"sources\": [\n"
            "    {\"tile\": 3, \"resource\": \"Wood\", \"capacity\": 60, \"extra\": 1}\n"
            "  ],\n"
            "  \"player\": {\"tile\": 2},\n"
            "  \"craftMachines\": [\n"
            "    {\"name\": \"Forge\", \"kind\": \"weapon\", \"tile\": 8, \"levels\": [{\"time\": 3, \"input\": "
            "[{\"resource\": \"Wood\", \"amount\": 1}], \"output\": [{\"weapon\": \"Axe\", \"level\": 2}]}]}\n"
            "  ],\n"
            "  \"analytics\": {\n"
            "    \"timer\": true,\n"
            "    \"fps\": true,\n"
            "    \"reviews\": \"store\"\n"
            "  },\n"
            "  \"zeta\": 1\n"
            "}\n");
}

TEST(LevelWriter, NumbersInShortestRoundTripFormAndFractionsStayFractions) {
  // The large unsigned case lies beyond the signed 64-bit range and would be rounded if it passed
  // through a double.
  const struct {
    Json value;
    const char* text;
  } cases[] = {
      {Json(2), "2"},
      {Json(-7), "-7"},
      {Json(std::uint64_t{18446744073709551615u}), "18446744073709551615"},
      {Json(0.3), "0.3"},
      {Json(1.633), "1.633"},
      {Json(2.0), "2.0"},  // read back as a whole number it would no longer be the same value
      {Json(-0.0), "-0.0"},
      {Json(0.1f), "0.10000000149011612"},  // a float widened to double keeps its exact value
      {Json(1e21), "1e+21"},
      {Json(1.5e-7), "1.5e-07"},
      {Json(std::numeric_limits<double>::quiet_NaN()), "null"},
      {Json(std::numeric_limits<double>::infinity()), "null"},
  };
  for (const auto& c : cases) {
    const Json level = {{"n", c.value}};
    const std::string text = WriteLevelText(level);
    EXPECT_EQ(text, std::string("{\n  \"n\": ") + c.text + "\n}\n") << c.text;
    // Integers are checked by their text alone, and NaN and infinity are left out because they
    // were written as null, which holds no number to read back.
    if (c.value.is_number_float() && std::isfinite(c.value.get<double>())) {
      const Json back = Json::parse(text)["n"];
      // The type needs its own check: if 2.0 were written as "2", it would parse as an integer and
      // get<double>() would still return 2.0. Likewise -0.0 compares equal to 0.0, so only the
      // text comparison guards its sign.
      EXPECT_TRUE(back.is_number_float()) << c.text;
      EXPECT_EQ(back.get<double>(), c.value.get<double>()) << c.text;
    }
  }
}

TEST(LevelWriter, TextsAreEscapedAndEmptyContainersStayOnTheirLine) {
  // The empty containers are spelled out because a bare {} would become null in nlohmann's json.
  const Json level = {{"scene", "a \"b\"\n\\c"}, {"hiddenTiles", Json::array()}, {"analytics", Json::object()}};
  // Each quote and backslash gains a backslash, and the real line break becomes the two characters
  // \n. An empty analytics stays inline although a filled one spreads over several lines.
  EXPECT_EQ(WriteLevelText(level),
            "{\n  \"scene\": \"a \\\"b\\\"\\n\\\\c\",\n  \"hiddenTiles\": [],\n  \"analytics\": {}\n}\n");
}

}  // namespace
