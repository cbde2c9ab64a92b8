// Every file the game writes in its data folder is for its owner only, whatever the caller's mask.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/services/AnalyticsOutbox.h"
#include "support/RunProgram.h"

namespace {

// Keeps only the nine permission bits, so a sticky 01777 would read as 0777 here; the folder test
// masks with 07777 itself for that reason.
unsigned Mode(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(OwnerOnlyFiles, AFolderTheGameMakesIsPrivateAndOneMadeByHandKeepsItsMode) {
  const struct {
    const char* name;
    int madeWith;  // -1: the game makes it
    unsigned expected;
    bool warned;
  } cases[] = {
      {"made by the game", -1, 0700u, false},
      {"made by hand, open to all", 0755, 0755u, true},
      {"shared with the sticky bit", 01777, 01777u, true},
      {"made by hand, private to the group", 0750, 0750u, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string data = dir.File("data");
    if (c.madeWith >= 0) {
      ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
      // mkdir's mode is cut by the caller's mask, while chmod sets exactly the bits given, the
      // sticky one of 01777 included.
      ASSERT_EQ(::chmod(data.c_str(), static_cast<mode_t>(c.madeWith)), 0);
    }
    // The 0 is the child's mask: it clears no bits, so the modes seen below are the ones the game
    // asked for.
    RunningProgram game({"--headless", "--seconds", "0.5", "--data-dir", data}, 0);
    ProgramResult result = game.Wait();
    ASSERT_EQ(result.status, 0) << result.err;
    struct stat st;
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    // Checked both ways: the line must be there for 0755 and 01777 and absent for 0700 and 0750,
    // so access for the group alone brings no warning.
    EXPECT_EQ(result.err.find("[warning] data directory " + data + " can be read by other users") != std::string::npos,
              c.warned)
        << result.err;
    for (const char* file : {"/prefs.sqlite3", "/hexplanet.log", "/hexplanet.lock"})
      EXPECT_EQ(Mode(data + file), 0600u) << file;
  }
}

TEST(OwnerOnlyFiles, TheAnalyticsOutboxIsPrivate) {
  TempDir dir;
  const std::string path = dir.File("analytics.jsonl");
  // The mask belongs to the whole process, so it is put back before the first ASSERT, which would
  // leave the test early.
  mode_t previous = ::umask(0);
  engine::AnalyticsOutbox::SetPath(path);
  const bool appended = engine::AnalyticsOutbox::Append("{}");
  engine::AnalyticsOutbox::SetPath({});
  ::umask(previous);
  ASSERT_TRUE(appended);
  EXPECT_EQ(Mode(path), 0600u);
}

}  // namespace
