// One program at a time per data folder: a second game is refused, prefs commands wait briefly
// for the holder, and programs started together on a new folder lose nothing.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/DataDir.h"
#include "app/PrefsCommand.h"
#include "engine/storage/SettingsStore.h"
#include "support/RunProgram.h"

namespace {

// The callers add the prefix and the line break, since the game starts the line with "hexplanet: "
// and the prefs command with "hexplanet prefs: ".
std::string InUseLine(const std::string& dir, long pid) {
  return dir + " is in use by another hexplanet (pid " + std::to_string(pid) + ")";
}

TEST(OneGamePerFolder, ASecondGameExitsWithTheInUseLineAndTheFirstSaveIsIntact) {
  TempDir data;
  RunningProgram first({"--headless", "--autoplay", "--seconds", "100000", "--data-dir", data.Path()});
  // The log file is the sign that the first game is up. Started without this wait, the second
  // program might take the folder first and the roles would be swapped.
  ASSERT_TRUE(first.WaitForFile(data.File("hexplanet.log"), 20.0));
  ProgramResult second = RunHexplanet({"--headless", "--seconds", "2", "--data-dir", data.Path()});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, "hexplanet: " + InUseLine(data.Path(), first.Pid()) + "\n");
  EXPECT_TRUE(second.out.empty()) << "the second game did not play";

  // SIGTERM lets the game save and print its result, unlike a kill. The store is opened only after
  // Wait, once the first program has ended.
  first.Signal(SIGTERM);
  ProgramResult result = first.Wait();
  ASSERT_EQ(result.status, 0) << result.err;
  const int opened = nlohmann::json::parse(result.out).at("tiles_opened").get<int>();
  auto store = engine::SettingsStore::Open(data.File("prefs.sqlite3"));
  const auto saved = nlohmann::json::parse(store->GetString("openedTilesdemo", "{}"));
  // A missing "Items" counts as an empty list, so a lost save shows up as 0 tiles against the
  // number the game reported.
  EXPECT_EQ(static_cast<int>(saved.value("Items", nlohmann::json::array()).size()), opened)
      << "the save holds the first game's progress";
}

TEST(OneGamePerFolder, PrefsCommandsWaitBrieflyForTheHolderOrRefuseWithTheSameLine) {
  TempDir data;
  // The test process holds the lock itself and runs the commands in the same process, which is why
  // the expected line names its own pid. The pointer lets the thread below release the lock at a
  // chosen moment.
  auto game = std::make_unique<DataDirLock>();
  std::string error;
  ASSERT_TRUE(game->Acquire(data.Path(), 0.0, error)) << error;
  const std::string line = "hexplanet prefs: " + InUseLine(data.Path(), ::getpid()) + "\n";
  // Every command is refused while the folder is held, including those that only read. The first
  // list spells out its type because the loop deduces the element type from it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, {"set", "k", "v"}, {"get", "k"}, {"reset"}}) {
    SCOPED_TRACE(args[0]);
    std::ostringstream out, err;
    EXPECT_EQ(RunPrefsCommand(args, data.Path(), out, err), 1);
    EXPECT_EQ(err.str(), line);
  }
  // A holder that lets go within the wait is waited for.
  std::thread quit([&] {
    // The command below starts while the lock is still held, and 300 ms is short enough for its
    // wait to outlast.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game.reset();
  });
  std::ostringstream out, err;
  EXPECT_EQ(RunPrefsCommand({"set", "k", "v"}, data.Path(), out, err), 0) << err.str();
  quit.join();
  EXPECT_EQ(engine::SettingsStore::Open(data.File("prefs.sqlite3"))->GetString("k"), "v");
}

TEST(OneGamePerFolder, ProgramsStartedTogetherOnANewFolderLoseNoValue) {
  constexpr int kSetters = 6;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    // Neither "new" nor "data" exists yet, so the programs also compete to create the folders.
    const std::string data = dir.File("new/data");
    std::vector<std::unique_ptr<RunningProgram>> programs;
    programs.push_back(std::make_unique<RunningProgram>(
        std::vector<std::string>{"--headless", "--seconds", "0.1", "--data-dir", data}));
    for (int i = 0; i < kSetters; ++i)
      programs.push_back(std::make_unique<RunningProgram>(std::vector<std::string>{
          "--data-dir", data, "prefs", "set", "key" + std::to_string(i), std::to_string(i), "--kind", "int"}));
    std::vector<ProgramResult> results;
    // All programs are started before the first is waited for, so they really overlap. The results
    // keep the starting order: index 0 is the game and setter i is at i + 1.
    for (auto& program : programs) results.push_back(program->Wait());

    // Whoever waited too long says so with the in-use line; nothing else may go wrong.
    for (std::size_t i = 0; i < results.size(); ++i) {
      const ProgramResult& r = results[i];
      if (r.status == 1)
        EXPECT_NE(r.err.find(" is in use by another hexplanet (pid "), std::string::npos) << i << ": " << r.err;
      else
        EXPECT_EQ(r.status, 0) << i << ": " << r.err;
    }
    auto store = engine::SettingsStore::Open(data + "/prefs.sqlite3");
    for (int i = 0; i < kSetters; ++i) {
      if (results[static_cast<std::size_t>(i) + 1].status == 0) {
        // The default of -1 is none of the written values 0 to 5, so a lost key cannot pass for a
        // stored one. A setter that was refused made no promise, and its key is not checked.
        EXPECT_EQ(store->GetInt("key" + std::to_string(i), -1), i) << "a value written with exit 0 is kept";
      }
    }
  }
}

}  // namespace
