// The built-in player wins the bundled demo level through the real program: in one run from a
// fresh data directory, and in short runs that each quit, save and start again from the save,
// where a restart restores exactly what the quit saved.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/SettingsStore.h"
#include "support/RunProgram.h"

namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

ProgramResult Play(const TempDir& data, const char* seconds, bool autoplay = true) {
  std::vector<std::string> args{"--headless", "--seconds", seconds, "--data-dir", data.Path(), "--log-level",
                                "warning"};
  if (autoplay) args.push_back("--autoplay");
  return RunHexplanet(args);
}

/// A station's clock is the moment of saving, and a running one starts its task under way again
/// from the beginning at load: its clock and progress mean nothing across a restart.
std::string WithoutClocks(const std::string& text) {
  auto j = nlohmann::ordered_json::parse(text);
  for (auto& record : j["Items"]) {
    record.erase("startTime");
    record.erase("processingValue");
  }
  return j.dump();
}

/// The game's own save keys and their texts (play-time counters left out).
std::map<std::string, std::string> GameSave(const TempDir& data) {
  std::map<std::string, std::string> save;
  auto store = engine::SettingsStore::Open(data.File("prefs.sqlite3"));
  for (const auto& entry : store->List()) {
    for (const char* prefix : {"player", "allHexOpeningCondition", "openedTiles", "npcs"})
      if (entry.key.rfind(prefix, 0) == 0) save[entry.key] = entry.value;
    for (const char* prefix : {"resource_machines", "weapon_machines"})
      if (entry.key.rfind(prefix, 0) == 0) save[entry.key] = WithoutClocks(entry.value);
  }
  return save;
}

/// Tasks still queued at the stations. The clock runs on between a quit and the next start, and a
/// station whose task time ran out meanwhile hands its outputs out at that load.
int TasksLeft(const std::map<std::string, std::string>& save) {
  int left = 0;
  for (const auto& [key, value] : save)
    if (key.rfind("resource_machines", 0) == 0 || key.rfind("weapon_machines", 0) == 0) {
      const auto records = nlohmann::json::parse(value);
      for (const auto& record : records["Items"]) left += record.value("countTasks", 0);
    }
  return left;
}

std::size_t OpenedCount(const std::map<std::string, std::string>& save) {
  auto it = save.find("openedTilesdemo");
  return it == save.end() ? 0 : nlohmann::json::parse(it->second)["Items"].size();
}

TEST(DemoLevelRun, TheBuiltInPlayerWinsFromAFreshDataDirectory) {
  TempDir data;
  ProgramResult r = Play(data, "7200");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["won"], true) << r.out;
  EXPECT_EQ(summary["tiles_opened"], 15);
  EXPECT_LT(summary["game_seconds"].get<double>(), 7200.0) << "the run ends with the win";
  EXPECT_EQ(Count(r.err, "autoplay: opened "), 15) << r.err;
  // The first tile costs less wood than the wood step asks, so it opens before its step begins;
  // every step is still reported, once and in order.
  std::vector<std::string> steps;
  const std::string outbox = ReadFile(data.File("analytics.jsonl"));
  for (std::size_t at = 0, end; (end = outbox.find('\n', at)) != std::string::npos; at = end + 1) {
    const auto line = nlohmann::json::parse(outbox.substr(at, end - at));
    if (line.value("name", "") == "tutorial") steps.push_back(line["properties"].value("step_name", "?"));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"get_resource_wood", "open_new_tile", "open_climber", "buy_plank"}));
}

TEST(DemoLevelRun, RunsStoppedAndRestartedReachTheSameEndAndRestoreWhatWasSaved) {
  TempDir data;
  int opened = 0;
  bool won = false;
  for (int run = 0; run < 40 && !won; ++run) {
    ProgramResult r = Play(data, "25");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto summary = nlohmann::json::parse(r.out);
    EXPECT_GE(summary["tiles_opened"].get<int>(), opened) << "run " << run;
    opened = summary["tiles_opened"].get<int>();
    won = summary["won"].get<bool>();
    // A start that only loads and quits again stores what it loaded, byte for byte; only a tile
    // paid for in full just before the quit opens at that load (and then nothing changes further).
    // A slow machine (a loaded one, a sanitizer build) can take half a task's time between the
    // quit and the load: what the stations finished by the clock then changes the save as well.
    const auto saved = GameSave(data);
    ASSERT_EQ(Play(data, "0.02", false).status, 0);
    const auto reloaded = GameSave(data);
    if (reloaded != saved && TasksLeft(reloaded) == TasksLeft(saved)) {
      EXPECT_EQ(reloaded.at("player"), saved.at("player")) << "run " << run;
      EXPECT_GT(OpenedCount(reloaded), OpenedCount(saved)) << "run " << run;
      ASSERT_EQ(Play(data, "0.02", false).status, 0);
      const auto again = GameSave(data);
      if (TasksLeft(again) == TasksLeft(reloaded)) {
        EXPECT_EQ(again, reloaded) << "run " << run;
      }
    }
    EXPECT_LE(TasksLeft(reloaded), TasksLeft(saved)) << "run " << run;
  }
  EXPECT_TRUE(won);
  EXPECT_EQ(opened, 15);
}

}  // namespace
