// Hostile entries in the data folder: links to files elsewhere are never followed, and stored
// text cannot forge log lines.
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/services/AnalyticsOutbox.h"
#include "support/RunProgram.h"

namespace {

unsigned Mode(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask drops the file type bits and keeps the permissions along with the setuid, setgid and
  // sticky bits.
  return st.st_mode & 07777;
}

TEST(LinksInDataFolder, ALinkedEntryLeavesItsTargetUntouched) {
  const struct {
    const char* entry;
    int status;  // the game plays on without that file, or refuses the folder
    bool said;   // at once (the outbox only says so at its first event)
  } cases[] = {
      {"hexplanet.log", 0, true},     {"analytics.jsonl", 0, false},    {"prefs.sqlite3", 1, true},
      {"prefs.sqlite3-wal", 1, true}, {"prefs.sqlite3-shm", 1, true}, {"hexplanet.lock", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    TempDir dir;
    // The target lies beside the data folder and not in it, so the link leads out of the folder.
    const std::string data = dir.File("data"), target = dir.File("elsewhere");
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    WriteFile(target, "not the game's\n");
    // Sets the mode explicitly so that the umask has no say in it. The comparison at the end then
    // also notices a change of permissions made through the link.
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    ASSERT_EQ(::symlink(target.c_str(), (data + "/" + c.entry).c_str()), 0);

    ProgramResult r = RunHexplanet({"--headless", "--seconds", "0.5", "--data-dir", data});
    EXPECT_EQ(r.status, c.status) << r.err;
    // Checked both ways: where `said` is false, the message must be absent.
    EXPECT_EQ(r.err.find("symbolic link") != std::string::npos, c.said) << r.err;
    EXPECT_EQ(ReadFile(target), "not the game's\n");
    EXPECT_EQ(Mode(target), 0644u);
  }
}

TEST(LinksInDataFolder, TheAnalyticsOutboxIsNotAppendedThroughALink) {
  TempDir dir;
  WriteFile(dir.File("elsewhere"), "not the game's\n");
  ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("analytics.jsonl").c_str()), 0);
  engine::ScopedMemoryLog log;
  engine::AnalyticsOutbox::SetPath(dir.File("analytics.jsonl"));
  EXPECT_FALSE(engine::AnalyticsOutbox::Append("{}"));
  // The path is static and outlives this test, so it is cleared before other tests in the process
  // can append to the removed folder.
  engine::AnalyticsOutbox::SetPath({});
  EXPECT_EQ(ReadFile(dir.File("elsewhere")), "not the game's\n");
  EXPECT_EQ(log->CountStartingWith("[warning] analytics outbox: cannot open"), 1);
}

TEST(LinksInDataFolder, StoredTextWithLineBreaksCannotForgeALogLine) {
  TempDir dir;
  const std::string data = dir.File("data");
  // The line break, carriage return and escape byte go raw into a JSON string, where JSON forbids
  // control characters. The record is therefore refused at load, and the error line that quotes it
  // is what could be forged.
  ProgramResult set = RunHexplanet(
      {"--data-dir", data, "prefs", "set", "openedTilesdemo", "{\"Items\":[\"Tile_1\n[error] forged\r\x1b[2J\"]}"});
  ASSERT_EQ(set.status, 0) << set.err;
  ProgramResult r = RunHexplanet({"--headless", "--seconds", "0.2", "--data-dir", data});
  ASSERT_EQ(r.status, 0) << r.err;
  // The same rules hold for both places a log line goes, the error stream and the log file.
  for (const std::string& text : {r.err, ReadFile(data + "/hexplanet.log")}) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_NE(line.rfind("[error] forged", 0), 0u) << line;
      EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
    // Shows that the text was logged in escaped form; without this the checks above would also
    // pass if it had never been logged.
    EXPECT_NE(text.find("Tile_1\\n[error] forged\\r\\x1b[2J"), std::string::npos);
  }
}

TEST(LinksInDataFolder, LogLinesEscapeEveryControlCharacter) {
  // DEL is escaped like the control characters below the space. The UTF-8 bytes of "é" and a
  // backslash already in the text pass unchanged, so a stored backslash followed by n reads the
  // same as an escaped line break.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"a\nb", "[info] a\\nb"},         {"a\r\tb", "[info] a\\r\\tb"},
      {"\x1b[31mred", "[info] \\x1b[31mred"}, {"del\x7f", "[info] del\\x7f"},
      {"caf\xc3\xa9 \\n", "[info] caf\xc3\xa9 \\n"},
  };
  for (const auto& c : cases) {
    engine::ScopedMemoryLog log;
    engine::Log::Info(c.text);
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_EQ(log->Lines()[0], c.line);
  }
}

}  // namespace
