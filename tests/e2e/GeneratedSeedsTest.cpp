// Every generated planet is one the built-in player wins: twenty seeds of each size, each made
// by the program, loaded as the game loads it, and played to the end by another run of the
// program from a fresh data directory. One case per seed, so ctest runs them side by side.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/LevelLoader.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"
#include "support/RunProgram.h"

namespace {

class GeneratedSeed : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(GeneratedSeed, LoadsAndIsWonWithEveryHiddenTileOpen) {
  const auto [size, seed] = GetParam();
  TempDir dir;
  const std::string path = dir.File("planet.json");
  const ProgramResult made = RunHexplanet({"generate", "--seed", std::to_string(seed), "--size", size, "--out", path});
  ASSERT_EQ(made.status, 0) << made.err;

  // The game's own loader takes it, with nothing to warn about.
  const LevelFile level = ReadLevelFile(path);
  const std::size_t hidden = level.json.at("hiddenTiles").size();
  ASSERT_GT(hidden, 0u);
  {
    Hexsphere::planetInstances.clear();
    auto store = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store.get());
    engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
    engine::Scene scene(level.sceneName);
    EXPECT_NO_THROW(BuildLevel(scene, level));
    engine::SetPrefs(nullptr);
    Hexsphere::planetInstances.clear();
  }

  TempDir data;
  const ProgramResult played = RunHexplanet({"--headless", "--autoplay", "--level", path, "--seconds", "7200",
                                             "--data-dir", data.Path(), "--log-level", "warning"});
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_EQ(played.err.find("[warning]"), std::string::npos) << played.err;
  const nlohmann::json summary = nlohmann::json::parse(played.out);
  EXPECT_EQ(summary["won"], true) << summary.dump();
  EXPECT_EQ(summary["tiles_opened"], hidden) << summary.dump();
  EXPECT_LE(summary["game_seconds"].get<double>(), 7200.0);
}

INSTANTIATE_TEST_SUITE_P(Planets, GeneratedSeed,
                         ::testing::Combine(::testing::Values("small", "medium", "large"), ::testing::Range(1, 21)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_seed" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
