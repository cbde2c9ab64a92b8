#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

TEST(CommandLine, HeadlessRunPrintsOneSummaryLine) {
  TempDir data;
  ProgramResult r = RunHexplanet({"--headless", "--seconds", "2", "--data-dir", data.Path()});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "exactly one line on standard output";
  auto summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["level"], "demo");
  EXPECT_NEAR(summary["game_seconds"].get<double>(), 2.0, 1.0 / 60.0);
  EXPECT_EQ(summary["frames"], 120);
  EXPECT_TRUE(summary.contains("wall_seconds"));
  EXPECT_EQ(summary["won"], false);
}

TEST(CommandLine, UsageErrorsExitTwoWithOneLine) {
  TempDir data;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"--seconds"}, {"--seconds", "-1"}, {"--seconds", "ten"},
           {"--seed", "x"}, {"--log-level", "loud"}}) {
    std::vector<std::string> full = args;
    full.insert(full.end(), {"--data-dir", data.Path()});
    ProgramResult r = RunHexplanet(full);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(CommandLine, StoreThatIsNotADatabaseIsRefusedAndLeftAlone) {
  TempDir data;
  const std::string text = "these are my notes, not a settings store\n";
  WriteFile(data.File("prefs.sqlite3"), text);
  ProgramResult r = RunHexplanet({"--headless", "--seconds", "1", "--data-dir", data.Path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(ReadFile(data.File("prefs.sqlite3")), text);
}

TEST(CommandLine, ReadOnlyStoreIsRefusedAndLeftAlone) {
  TempDir data;
  ProgramResult first = RunHexplanet({"--headless", "--seconds", "0.1", "--data-dir", data.Path()});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string store = data.File("prefs.sqlite3");
  const std::string before = ReadFile(store);
  // Readable but not writable by the user the game runs as.
  ::chmod(data.Path().c_str(), 0755);
  ::chmod(store.c_str(), 0444);
  ProgramResult r = RunHexplanet({"--headless", "--seconds", "1", "--data-dir", data.Path()}, {}, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(store), before);
}
