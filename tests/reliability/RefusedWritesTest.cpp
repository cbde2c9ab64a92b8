// A store that refuses writes: failed writes wait for the next save instead of being tried every
// frame, error lines are rate-limited, the quit's save waits through the lock whatever signals
// arrive, and a final save that fails is the exit status.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "support/RunProgram.h"

namespace engine {
namespace {

// Another program holding the store's write lock until Release (or destruction).
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2], hold[2];
    EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);  // the game started later must not hold them
    EXPECT_EQ(::pipe2(hold, O_CLOEXEC), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      auto store = SettingsStore::Open(path);
      store->BeginTransaction();
      store->SetInt("holder", 1);
      char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
      (void)!::read(hold[0], &byte, 1);  // returns when the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the child took the lock";
    ::close(ready[0]);
    release_ = hold[1];
  }
  ~LockHolder() { Release(); }
  void Release() {
    if (release_ < 0) return;
    ::close(release_);
    release_ = -1;
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

int CountLines(const std::string& text, const std::string& needle) {
  int count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find(needle) != std::string::npos) ++count;
  return count;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(RefusedWrites, PlayOnALockedStoreKeepsItsPaceAndAFailedFinalSaveExitsOne) {
  TempDir data;
  const std::string path = data.File("prefs.sqlite3");
  {
    // A play-time write is due at once: the minute shown last is not the current one.
    auto store = SettingsStore::Open(path);
    store->SetString("AnalyticsTimerService.totalTime", "150");
    store->SetInt("AnalyticsTimerService.lastReportedMinutes", 1);
  }
  LockHolder holder(path);
  const auto start = std::chrono::steady_clock::now();
  RunningProgram game({"--headless", "--seconds", "2", "--data-dir", data.Path()});
  game.WaitForFile(data.File("never"), 30.0);  // returns when the game ends, or gives up
  game.Signal(SIGKILL);  // a game still stuck in the store fails here
  ProgramResult result = game.Wait();
  const double wall = Seconds(start);

  ASSERT_EQ(result.status, 1) << result.err;
  const auto summary = nlohmann::json::parse(result.out);
  EXPECT_EQ(summary.at("frames").get<int>(), 120);
  EXPECT_LT(wall, 15.0) << "frames do not wait for the lock";
  EXPECT_LE(CountLines(result.err, "[error]"), 4) << result.err;
  EXPECT_EQ(CountLines(result.err, "hexplanet: the game could not be saved to " + path + ": "), 1) << result.err;
  EXPECT_EQ(result.err.rfind("hexplanet: the game could not be saved"), result.err.rfind('\n', result.err.size() - 2) + 1)
      << "it is the last line";
  EXPECT_LE(CountLines(ReadFile(data.File("analytics.jsonl")), "\"name\":\"timer\""), 1)
      << "the minute is announced once, not every frame its write fails";
}

TEST(RefusedWrites, TheQuitSaveWaitsThroughTheLockWhileSignalsKeepComing) {
  TempDir data;
  const std::string path = data.File("prefs.sqlite3");
  SettingsStore::Open(path);
  LockHolder holder(path);
  RunningProgram game({"--headless", "--seconds", "100000", "--data-dir", data.Path()});
  ASSERT_TRUE(game.WaitForFile(data.File("hexplanet.log"), 20.0));
  // Past the start-up writes (a store stuck on each write takes seconds over them), so the quit's
  // save is what meets the lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(4500));
  std::thread signals([&] { game.SignalUntilExit(SIGTERM, 20000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // inside the save's 2 s wait
  holder.Release();
  signals.join();
  ProgramResult result = game.Wait();
  EXPECT_EQ(result.status, 0) << result.err;
  auto store = SettingsStore::Open(path);
  EXPECT_TRUE(store->HasKey("openedTilesdemo")) << "the quit's save went through";
  EXPECT_TRUE(store->HasKey("AnalyticsTimerService.firstRunDate")) << "so did the writes that failed in play";
  EXPECT_FALSE(store->HasKey("holder"));
}

TEST(RefusedWrites, ErrorLinesComeOncePerKeyAMinuteWithACountOfTheRest) {
  TempDir dir;
  auto store = SqliteSettingsStore::OpenFile(dir.File("prefs.sqlite3"));
  auto now = std::chrono::steady_clock::now();
  store->SetClock([&] { return now; });
  store->SetString("save", "small");
  ASSERT_TRUE(store->LimitPages(1));
  const std::string big(200000, 'x');

  ScopedMemoryLog log;
  for (int save = 0; save < 50; ++save) {
    StoreTransaction transaction(*store);
    store->SetString("save", big);
    store->SetInt("other", save);
    EXPECT_FALSE(transaction.Commit());
  }
  EXPECT_EQ(log->Lines().size(), 1u) << "one line for fifty failed saves";
  now += std::chrono::seconds(61);
  StoreTransaction late(*store);
  EXPECT_FALSE(late.Commit());
  ASSERT_EQ(log->Lines().size(), 2u);
  EXPECT_NE(log->Lines()[1].find("cannot write 'save': database or disk is full (49 more like it in the last minute)"),
            std::string::npos)
      << log->Lines()[1];
  EXPECT_EQ(store->GetInt("other"), 49) << "the failed saves wait for the next one";
  ASSERT_TRUE(store->LimitPages(1000000));
  EXPECT_TRUE(store->Flush());
  auto reader = SettingsStore::Open(dir.File("prefs.sqlite3"));
  EXPECT_EQ(reader->GetString("save"), big);
  EXPECT_EQ(reader->GetInt("other"), 49);
}

}  // namespace
}  // namespace engine
