// Every file the game writes in its data folder is for its owner only, whatever the caller's mask.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/services/AnalyticsOutbox.h"
#include "support/RunProgram.h"

namespace {

unsigned Mode(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(OwnerOnlyFiles, AHeadlessRunLeavesTheFolderAndItsFilesPrivate) {
  TempDir dir;
  const std::string data = dir.File("data");
  ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);  // a folder made by hand, open to all
  RunningProgram game({"--headless", "--seconds", "1", "--data-dir", data}, 0);
  ProgramResult result = game.Wait();
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Mode(data), 0700u);
  EXPECT_EQ(Mode(data + "/prefs.sqlite3"), 0600u);
  EXPECT_EQ(Mode(data + "/hexplanet.log"), 0600u);
}

TEST(OwnerOnlyFiles, TheAnalyticsOutboxIsPrivate) {
  TempDir dir;
  const std::string path = dir.File("analytics.jsonl");
  mode_t previous = ::umask(0);
  engine::AnalyticsOutbox::SetPath(path);
  const bool appended = engine::AnalyticsOutbox::Append("{}");
  engine::AnalyticsOutbox::SetPath({});
  ::umask(previous);
  ASSERT_TRUE(appended);
  EXPECT_EQ(Mode(path), 0600u);
}

}  // namespace
