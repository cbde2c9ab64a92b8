// The game's store opened on a thread of its own: what is handed over (or thrown) is what an
// open on the main thread gives, and a store that cannot be opened ends the real program's start
// with the open's one line and nothing else written.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/StoreOpening.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "support/RunProgram.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// What an open on this thread says about `path`; empty when it opens.
std::string DirectOpenError(const std::string& path) {
  try {
    engine::SqliteSettingsStore::OpenFileMadeOnFirstWrite(path);
  } catch (const engine::StoreError& e) {
    return e.what();
  }
  return {};
}

const std::string kNotADatabase = "these are my notes, not a settings store\n" + std::string(200, '.');

TEST(StoreOpening, HandsOverTheStoreWithItsEntriesOrThrowsWhatADirectOpenWould) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  {
    StoreOpening opening;
    opening.Begin(path, 50);
    auto store = opening.Take();
    EXPECT_EQ(store->WriteWaitMs(), 50);
    EXPECT_FALSE(store->Find("k"));
    EXPECT_FALSE(Exists(path)) << "a new store is made by its first write, as before";
    ASSERT_TRUE(store->SetInt("k", 7));
  }
  {
    StoreOpening opening;
    opening.Begin(path, 50);
    EXPECT_EQ(opening.Take()->Find("k")->value, "7");
  }
  WriteFile(path, kNotADatabase);
  const std::string expected = DirectOpenError(path);
  ASSERT_FALSE(expected.empty());
  // Taken at once (the main thread may open it itself) and after the thread surely finished.
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "taken late" : "taken at once");
    StoreOpening opening;
    opening.Begin(path, 50);
    if (late) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    try {
      opening.Take();
      ADD_FAILURE() << "opened";
    } catch (const engine::StoreError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
  EXPECT_EQ(ReadFile(path), kNotADatabase);
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"prefs.sqlite3"});
}

// A start that ends before the store is taken (no lock, an unreadable level) leaves the folder
// as it was.
TEST(StoreOpening, AStoreNeverTakenLeavesTheFolderAsItWas) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  { StoreOpening asked; }
  {
    StoreOpening opening;
    opening.Begin(path, 50);
  }
  EXPECT_TRUE(Names(dir.Path()).empty());
  engine::SettingsStore::Open(path)->SetInt("k", 1);
  const std::string before = ReadFile(path);
  {
    StoreOpening opening;
    opening.Begin(path, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"prefs.sqlite3"});
}

// The real program on a store it cannot open, with the demo and with a level whose build fails:
// the open's one line, status 1, the file untouched and nothing else in the folder.
TEST(StoreOpeningProgram, AStoreThatCannotBeOpenedEndsTheStartWithItsOneLine) {
  TempDir levels;
  nlohmann::json broken = nlohmann::json::parse(ReadFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json"));
  broken["planet"] = "none";
  WriteFile(levels.File("broken.json"), broken.dump());
  for (const std::string& level : {std::string(), levels.File("broken.json")}) {
    SCOPED_TRACE(level.empty() ? "demo" : "a level whose build fails");
    TempDir data;
    const std::string path = data.File("prefs.sqlite3");
    WriteFile(path, kNotADatabase);
    const std::string expected = DirectOpenError(path);
    std::vector<std::string> args = {"--headless", "--seconds", "1", "--log-level", "debug", "--data-dir", data.Path()};
    if (!level.empty()) args.insert(args.end(), {"--level", level});
    ProgramResult run = RunHexplanet(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hexplanet: " + expected + "\n");
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(ReadFile(path), kNotADatabase);
    EXPECT_EQ(Names(data.Path()), (std::set<std::string>{"hexplanet.lock", "prefs.sqlite3"}));
  }
}

// Lines logged while the store was still opening (a level's warnings) come where they came when
// the store opened first: after the start's own lines, before the creation hooks' lines, on the
// console and in the log file alike.
TEST(StoreOpeningProgram, LinesLoggedWhileTheStoreOpensKeepTheirPlace) {
  nlohmann::json level = nlohmann::json::parse(ReadFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json"));
  auto& holders = level["holders"];
  holders.erase(std::remove_if(holders.begin(), holders.end(), [](const auto& h) { return h["tile"] == 3; }),
                holders.end());
  TempDir data;
  WriteFile(data.File("cut.json"), level.dump());
  const std::vector<std::string> args = {"--headless", "--level", data.File("cut.json"), "--data-dir", data.Path(),
                                         "--seconds", "0.05", "--log-level", "debug"};
  ASSERT_EQ(RunHexplanet(args).status, 0);  // an existing folder, as at most starts
  const std::string logBefore = ReadFile(data.File("hexplanet.log"));
  ProgramResult run = RunHexplanet(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(0, line.find(':')));
    return out;
  };
  const std::string warning = "[warning] " + data.File("cut.json");
  std::vector<std::string> console = lines(run.err);
  console.resize(std::min<std::size_t>(console.size(), 8));
  EXPECT_EQ(console, (std::vector<std::string>{"[debug] analytics delivery", warning, warning, warning, warning, warning,
                                               warning, "[info] product analytics"}))
      << run.err;
  std::vector<std::string> file = lines(ReadFile(data.File("hexplanet.log")).substr(logBefore.size()));
  file.resize(std::min<std::size_t>(file.size(), 7));
  EXPECT_EQ(file, (std::vector<std::string>{warning, warning, warning, warning, warning, warning,
                                            "[info] product analytics"}));
}

}  // namespace
