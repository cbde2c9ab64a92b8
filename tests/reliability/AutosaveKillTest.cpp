// The real program killed (SIGKILL) during play keeps what the autosave stored: a tile opened
// some seconds before the kill, and, in a game where nothing happens, the period's save.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

/// Waits until the game's log file holds `what` `times` times; false after 30 s.
bool WaitForLog(const TempDir& data, const std::string& what, int times) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Count(ReadFile(data.File("hexplanet.log")), what) >= times) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

int OpenedAtNextStart(const TempDir& data) {
  ProgramResult next = RunHexplanet({"--headless", "--seconds", "0.02", "--data-dir", data.Path(), "--log-level", "error"});
  EXPECT_EQ(next.status, 0) << next.err;
  return nlohmann::json::parse(next.out)["tiles_opened"].get<int>();
}

TEST(AutosaveKill, ATileOpenedSecondsBeforeAKillIsOpenAtTheNextStart) {
  // The built-in player opens the demo's tiles at about 9, 27 and 38 s of play: killed as the
  // third opens, the game has run some 11 s past the second, short of a 30 s period after it.
  TempDir data;
  RunningProgram game({"--headless", "--autoplay", "--seconds", "100000", "--data-dir", data.Path()});
  ASSERT_TRUE(WaitForLog(data, "hex.Open(tileForOpening)", 3));
  game.Signal(SIGKILL);
  game.Wait();
  EXPECT_GE(OpenedAtNextStart(data), 2);
}

TEST(AutosaveKill, AGameWhereNothingHappensIsSavedEachPeriod) {
  TempDir data;
  ASSERT_EQ(RunHexplanet({"--data-dir", data.Path(), "prefs", "set", "Settings.autosaveSeconds", "10"}).status, 0);
  RunningProgram game({"--headless", "--seconds", "100000", "--data-dir", data.Path()});
  ASSERT_TRUE(WaitForLog(data, "Save my game on scene demo", 2));
  game.Signal(SIGKILL);
  game.Wait();
  const std::string log = ReadFile(data.File("hexplanet.log"));
  EXPECT_GE(Count(log, "Save my game on scene demo"), 2);
  ProgramResult player = RunHexplanet({"--data-dir", data.Path(), "prefs", "get", "player"});
  EXPECT_EQ(player.status, 0);
  EXPECT_EQ(player.out.rfind("{\"id\":\"Player\"", 0), 0u) << player.out;
}

}  // namespace
