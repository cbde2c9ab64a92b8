// The game killed at random moments of a headless built-in-player run, some of them inside the
// save that quitting starts: the store always opens, every key holds a complete value, progress
// never goes back past the last completed save, and the game starts and plays on.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/storage/SettingsStore.h"
#include "support/RunProgram.h"

namespace {

struct Stored {
  int openedTiles = 0;
  bool complete = true;
};

// Reads the store as the next start would; every game key must hold a whole JSON text.
Stored ReadBack(const TempDir& data) {
  Stored s;
  auto store = engine::SettingsStore::Open(data.File("prefs.sqlite3"));  // throws if it cannot open
  for (const auto& entry : store->List()) {
    if (entry.kind != engine::StoredKind::Text || entry.value.empty() || entry.value[0] != '{') continue;
    s.complete = s.complete && nlohmann::json::accept(entry.value);
  }
  const std::string opened = store->GetString("openedTilesdemo", "{}");
  if (nlohmann::json::accept(opened)) {
    const auto j = nlohmann::json::parse(opened);
    if (j.contains("Items")) s.openedTiles = static_cast<int>(j["Items"].size());
  }
  return s;
}

TEST(CrashSafety, KillsAtRandomMomentsNeverLoseACompletedSaveOrLeaveAHalfOne) {
  TempDir data;
  std::mt19937 random(20261223);
  int floor = 0;
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RunningProgram game({"--headless", "--autoplay", "--seconds", "100000", "--data-dir", data.Path(),
                         "--log-level", "error"});
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(200, 1500)(random)));
    if (round % 4 == 3) {
      game.Signal(SIGTERM);  // a quit left to finish its save
    } else {
      if (round % 4 == 1) {
        // Quit, then kill while that quit's save may still be running.
        game.Signal(SIGTERM);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
      }
      game.Signal(SIGKILL);
    }
    game.Wait();

    Stored stored;
    ASSERT_NO_THROW(stored = ReadBack(data));
    EXPECT_TRUE(stored.complete) << "a key holds a cut-off value";
    EXPECT_GE(stored.openedTiles, floor) << "progress went back";
    floor = std::max(floor, stored.openedTiles);
  }
  EXPECT_GT(floor, 0) << "some quits completed their saves, so there was progress to keep";
  ProgramResult after = RunHexplanet({"--headless", "--autoplay", "--seconds", "60", "--data-dir", data.Path(),
                                      "--log-level", "error"});
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_GE(nlohmann::json::parse(after.out)["tiles_opened"].get<int>(), floor) << "the game plays on";
}

}  // namespace
