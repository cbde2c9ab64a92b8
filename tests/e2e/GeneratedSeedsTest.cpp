// Every generated planet is one the built-in player wins: twenty seeds of each size, each made
// by the program (whose check plays it from a fresh data directory) and loaded as the game loads
// it; for one seed of each size a separate run of the program plays the written file to the end
// as well. One case per seed, so ctest runs them side by side.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/LevelLoader.h"
#include "engine/assets/Assets.h"
#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"
#include "support/RunProgram.h"

namespace {

struct Made {
  std::string path;
  std::size_t hidden = 0;
};

/// Generates the planet into `dir`, checks what the program said of its check, and loads it.
Made Generate(const TempDir& dir, const std::string& size, int seed) {
  Made made;
  made.path = dir.File("planet.json");
  const ProgramResult r = RunHexplanet({"generate", "--seed", std::to_string(seed), "--size", size, "--out", made.path});
  EXPECT_EQ(r.status, 0) << r.err;
  if (r.status != 0) return made;

  const LevelFile level = ReadLevelFile(made.path);
  made.hidden = level.json.at("hiddenTiles").size();
  EXPECT_GT(made.hidden, 0u);
  std::smatch verdict;
  const std::string n = std::to_string(made.hidden);
  EXPECT_TRUE(std::regex_search(r.err, verdict, std::regex(": check: won at [0-9.]+ s with " + n + " of " + n +
                                                            " hidden tiles open\n")))
      << r.err;

  // The game's own loader builds it, with nothing to warn about.
  Hexsphere::planetInstances.clear();
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  {
    engine::Scene scene(level.sceneName);
    EXPECT_NO_THROW(BuildLevel(scene, level));
  }
  engine::SetPrefs(nullptr);
  Hexsphere::planetInstances.clear();
  return made;
}

class GeneratedSeed : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(GeneratedSeed, LoadsAndIsWonWithEveryHiddenTileOpen) {
  const auto [size, seed] = GetParam();
  TempDir dir;
  Generate(dir, size, seed);
}

class GeneratedReplay : public ::testing::TestWithParam<const char*> {};

TEST_P(GeneratedReplay, AnotherRunOfTheProgramWinsTheWrittenFileToo) {
  TempDir dir, data;
  const Made made = Generate(dir, GetParam(), 1);
  ASSERT_GT(made.hidden, 0u);
  const ProgramResult played = RunHexplanet({"--headless", "--autoplay", "--level", made.path, "--seconds", "7200",
                                             "--data-dir", data.Path(), "--log-level", "warning"});
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_EQ(played.err.find("[warning]"), std::string::npos) << played.err;
  const nlohmann::json summary = nlohmann::json::parse(played.out);
  EXPECT_EQ(summary["won"], true) << summary.dump();
  EXPECT_EQ(summary["tiles_opened"], made.hidden) << summary.dump();
}

INSTANTIATE_TEST_SUITE_P(Planets, GeneratedSeed,
                         ::testing::Combine(::testing::Values("small", "medium", "large"), ::testing::Range(1, 21)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_seed" + std::to_string(std::get<1>(info.param));
                         });
INSTANTIATE_TEST_SUITE_P(Planets, GeneratedReplay, ::testing::Values("small", "medium", "large"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
