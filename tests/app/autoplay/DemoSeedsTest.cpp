// The built-in player wins the demo level with every seed, from a fresh data directory and from
// the save a game of its own left when it was stopped part way. One program run per case, so
// ctest runs the seeds side by side.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace {

ProgramResult Play(const TempDir& data, int seed, const std::string& seconds) {
  return RunHexplanet({"--headless", "--autoplay", "--seed", std::to_string(seed), "--seconds", seconds,
                       "--data-dir", data.Path(), "--log-level", "warning"});
}

/// Plays on to the end; returns the summary line.
nlohmann::json PlayToTheEnd(const TempDir& data, int seed) {
  const ProgramResult r = Play(data, seed, "7200");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("stalemate"), std::string::npos) << r.err;
  return nlohmann::json::parse(r.out);
}

class DemoSeed : public ::testing::TestWithParam<int> {};
class DemoRestart : public ::testing::TestWithParam<std::tuple<int, int>> {};

}  // namespace

TEST_P(DemoSeed, WinsFromAFreshDataDirectory) {
  TempDir data;
  const nlohmann::json summary = PlayToTheEnd(data, GetParam());
  EXPECT_EQ(summary["won"], true) << summary.dump();
  EXPECT_EQ(summary["tiles_opened"], 15) << summary.dump();
}

TEST_P(DemoRestart, WinsFromTheSaveOfAGameStoppedPartWay) {
  const auto [seed, stopAt] = GetParam();
  TempDir data;
  const ProgramResult first = Play(data, seed, std::to_string(stopAt));
  ASSERT_EQ(first.status, 0) << first.err;
  const nlohmann::json stopped = nlohmann::json::parse(first.out);
  ASSERT_EQ(stopped["won"], false) << "won before the stop: the case tests nothing";
  const nlohmann::json summary = PlayToTheEnd(data, seed);
  EXPECT_EQ(summary["won"], true) << summary.dump();
  EXPECT_EQ(summary["tiles_opened"], 15) << summary.dump();
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemoSeed, ::testing::Range(1, 21),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(SeedsAndStops, DemoRestart,
                         ::testing::Combine(::testing::Range(1, 21), ::testing::Values(20, 60, 120, 150)),
                         [](const auto& info) {
                           return "seed" + std::to_string(std::get<0>(info.param)) + "_stop" +
                                  std::to_string(std::get<1>(info.param));
                         });
