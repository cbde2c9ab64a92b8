// The program run headless with the built-in player.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

// Runs the program for three game seconds on a level that holds only a planet, then reads the JSON
// summary from its output and searches its log to confirm that no tile was opened or announced.
TEST(AutoplayRun, ALevelWithNothingToPlayRunsItsTimeAndReportsNoWin) {
  TempDir dir;
  WriteFile(dir.File("bare.json"), R"({"planet": {"detailLevel": 1, "planetScale": 4}})");
  const ProgramResult r = RunHexplanet({"--headless", "--autoplay", "--seconds", "3", "--level", dir.File("bare.json"),
                                        "--data-dir", dir.File("data")});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json summary = nlohmann::json::parse(r.out);
  // The level file gives no name, so the summary takes it from bare.json.
  EXPECT_EQ(summary["level"], "bare");
  EXPECT_NEAR(summary["game_seconds"].get<double>(), 3.0, 0.02);
  EXPECT_EQ(summary["tiles_opened"], 0);
  EXPECT_EQ(summary["won"], false);
  EXPECT_EQ(r.err.find("autoplay: opened"), std::string::npos);
}
