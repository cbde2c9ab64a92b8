// The built-in player on the bundled first level, through the real program: in one run, and in
// short runs that each quit (and save) and start again from the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace {

const std::string kLevel = std::string(HEXPLANET_SOURCE_DIR) + "/levels/first.json";

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(FirstLevelRun, TheBuiltInPlayerOpensEveryTileAndSaysSoOnceEach) {
  TempDir data;
  ProgramResult r = RunHexplanet({"--headless", "--autoplay", "--level", kLevel, "--seconds", "120", "--data-dir",
                                  data.Path(), "--log-level", "warning"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["tiles_opened"], 3);
  EXPECT_EQ(Count(r.err, "autoplay: opened "), 3) << r.err;
}

TEST(FirstLevelRun, ShortRunsThatQuitAndRestartReachTheSameEnd) {
  TempDir data;
  int opened = 0;
  for (int run = 0; run < 8 && opened < 3; ++run) {
    ProgramResult r = RunHexplanet({"--headless", "--autoplay", "--level", kLevel, "--seconds", "12", "--data-dir",
                                    data.Path(), "--log-level", "warning"});
    ASSERT_EQ(r.status, 0) << r.err;
    const int now = nlohmann::json::parse(r.out)["tiles_opened"].get<int>();
    EXPECT_GE(now, opened) << "a restart never loses an opened tile (run " << run << ")";
    opened = now;
  }
  EXPECT_EQ(opened, 3);
}

}  // namespace
