// The settings store under faults met while the game runs: its file or folder removed or
// replaced, a lock held by another process, a full disk, a read-only folder. Each failure is one
// error line and no throw, and the next write that can be made keeps everything written so far.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "support/RunProgram.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

unsigned Mode(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// Counts error lines alone, so a warning about a remade file does not add to it.
int ErrorLines(const ScopedMemoryLog& log) { return log->CountStartingWith("[error]"); }

TEST(StoreFaults, ARemovedFileOrFolderIsMadeAgainWithEverythingWritten) {
  const struct {
    const char* name;
    std::function<void(const std::string& folder, const std::string& path)> fault;
  } cases[] = {
      {"folder removed", [](const std::string& folder, const std::string&) { fs::remove_all(folder); }},
      {"file removed", [](const std::string&, const std::string& path) { fs::remove(path); }},
      {"file and its write-ahead files removed",
       [](const std::string&, const std::string& path) {
         // The empty suffix stands for the database file itself. fs::remove returns false for a
         // name that does not exist instead of throwing, so an absent -wal or -shm is no problem.
         for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The data folder lies one level below the TempDir, so a case can remove it whole while its
    // parent stays for the store to make it again in.
    const std::string folder = dir.File("data"), path = folder + "/prefs.sqlite3";
    auto store = SettingsStore::Open(path);
    ASSERT_TRUE(store->SetInt("before", 1));
    // The store is still open here. On Linux an open descriptor outlives the removed name, so
    // without noticing the removal the store could go on writing to a file that no path leads to.
    c.fault(folder, path);

    ScopedMemoryLog log;
    EXPECT_TRUE(store->SetString("after", "x"));
    EXPECT_EQ(ErrorLines(log), 0);
    EXPECT_EQ(log->CountStartingWith("[warning] settings store " + path + ": the file was removed"), 1);
    EXPECT_TRUE(store->SetInt("later", 3)) << "the new file is the one written to from now on";
    // The total is still the one warning: "later" was written without another recovery.
    EXPECT_EQ(log->Lines().size(), 1u);
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(path), 0600u);

    // A second store reads from the path itself, so these values are on disk and not just in the
    // first store's memory. "before" was written only to the removed file, so the first store had
    // to write it again.
    auto reader = SettingsStore::Open(path);
    EXPECT_EQ(reader->GetInt("before"), 1);
    EXPECT_EQ(reader->GetString("after"), "x");
    EXPECT_EQ(reader->GetInt("later"), 3);
  }
}

TEST(StoreFaults, ATransactionCommittedAfterTheFolderWentIsKept) {
  TempDir dir;
  const std::string folder = dir.File("data"), path = folder + "/prefs.sqlite3";
  auto store = SettingsStore::Open(path);
  {
    StoreTransaction save(*store);
    store->SetInt("a", 1);
    // The folder goes between two writes of one transaction: "a" was set before the loss and "b"
    // after it, and the commit has to deliver both.
    fs::remove_all(folder);
    store->SetInt("b", 2);
    EXPECT_TRUE(save.Commit());
  }
  auto reader = SettingsStore::Open(path);
  EXPECT_EQ(reader->GetInt("a"), 1);
  EXPECT_EQ(reader->GetInt("b"), 2);
}

TEST(StoreFaults, AFileWithEntriesPutInPlaceIsTakenAsItIs) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3"), other = dir.File("restored.sqlite3");
  auto store = SettingsStore::Open(path);
  store->SetInt("k", 1);
  // The temporary store is destroyed at the end of this statement, so its connection is closed
  // before the file is moved.
  SettingsStore::Open(other)->SetInt("k", 7);
  fs::rename(other, path);

  ScopedMemoryLog log;
  EXPECT_TRUE(store->SetInt("n", 2));
  EXPECT_EQ(log->CountStartingWith("[warning] settings store " + path + ": the file was replaced"), 1);
  // The store had k = 1 and the file put in place has 7: the file wins. This differs from a
  // removed file, where the store's own entries are written back. Only the new write, n = 2, is
  // added to what the file holds.
  EXPECT_EQ(store->GetInt("k"), 7);
  auto reader = SettingsStore::Open(path);
  EXPECT_EQ(reader->GetInt("k"), 7);
  EXPECT_EQ(reader->GetInt("n"), 2);
}

TEST(StoreFaults, AFolderThatCannotBeMadeAgainKeepsWritesForTheNextSaveThatCan) {
  TempDir dir;
  const std::string folder = dir.File("data"), path = folder + "/prefs.sqlite3";
  auto store = SettingsStore::Open(path);
  store->SetInt("a", 1);
  fs::remove_all(folder);
  // A plain file under the folder's name stops the folder from being made even for root, which a
  // read-only parent would not.
  WriteFile(folder, "a file where the folder was");

  ScopedMemoryLog log;
  EXPECT_FALSE(store->SetInt("b", 2));
  ASSERT_EQ(log->Lines().size(), 1u);
  // rfind with position 0 matches only at the start of the line, so this is a prefix test; what
  // follows the prefix is left open.
  EXPECT_EQ(log->Lines()[0].rfind("[error] settings store " + path + ": cannot write 'b': the file was removed", 0),
            0u)
      << log->Lines()[0];
  EXPECT_FALSE(store->SetInt("c", 3));
  EXPECT_EQ(ErrorLines(log), 1) << "later writes wait for the next save without a line each";
  EXPECT_EQ(store->GetInt("b"), 2) << "play reads what it wrote";
  EXPECT_TRUE(store->DeleteKey("missing") == false);

  fs::remove(folder);
  log.sink().Clear();
  // The obstacle is gone, yet a lone write still reports false: after a failure, writes wait for a
  // save, and the commit below is the one that tries the disk again.
  EXPECT_FALSE(store->SetInt("d", 4));
  {
    StoreTransaction save(*store);
    store->SetInt("e", 5);
    EXPECT_TRUE(save.Commit());
  }
  EXPECT_EQ(ErrorLines(log), 0);
  auto reader = SettingsStore::Open(path);
  // "a" reached the first file, "b" to "d" were refused and "e" belongs to the commit; one
  // successful save has to bring all five.
  for (const char* key : {"a", "b", "c", "d", "e"}) EXPECT_TRUE(reader->HasKey(key)) << key;
  EXPECT_EQ(reader->GetInt("c"), 3);
}

// A child process that holds the store's write lock until the returned pipe is closed.
pid_t HoldLockInChild(const std::string& path, int& release) {
  // `ready` carries one byte from the child once it has written inside its transaction. `hold`
  // carries no data: closing its write end is the release. The child has to close its own copy of
  // that end, or its read would never see the end of the pipe.
  int ready[2], hold[2];
  EXPECT_EQ(::pipe(ready), 0);
  EXPECT_EQ(::pipe(hold), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(hold[1]);
    // The child opens a connection of its own, because an SQLite connection must not be carried
    // across a fork.
    auto store = SettingsStore::Open(path);
    store->BeginTransaction();
    store->SetInt("child", 1);
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    (void)!::read(hold[0], &byte, 1);  // returns when the parent closes its end
    ::_exit(0);  // the lock goes with the process; nothing is committed
  }
  ::close(ready[1]);
  ::close(hold[0]);
  char byte = 0;
  // If the child dies before it writes, read returns 0 and the expectation fails instead of
  // hanging, since the parent has closed its copy of the write end.
  EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the child took the lock";
  ::close(ready[0]);
  // The caller now owns both: it closes `release` to end the child and then reaps the returned
  // pid.
  release = hold[1];
  return pid;
}

TEST(StoreFaults, ALockHeldByAnotherProcessFailsTheWriteOnceAndTheNextSaveAfterItGoes) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  auto store = SqliteSettingsStore::OpenFile(path, 50);
  store->SetInt("k", 1);
  int release = -1;
  pid_t child = HoldLockInChild(path, release);

  ScopedMemoryLog log;
  EXPECT_FALSE(store->SetInt("k", 2));
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_NE(log->Lines()[0].find("cannot write 'k': database is locked"), std::string::npos) << log->Lines()[0];
  // The three values differ on purpose: the file has 1, the store has 2 waiting, and the next line
  // makes that 3, which is what the flush must write.
  EXPECT_EQ(SettingsStore::Open(path)->GetInt("k"), 1) << "the file keeps the last write that went through";
  EXPECT_FALSE(store->SetInt("k", 3)) << "not tried again before the next save";

  ::close(release);
  // Waiting for the child's end before the flush matters: the lock is held until its process is
  // gone.
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(store->Flush());
  EXPECT_EQ(SettingsStore::Open(path)->GetInt("k"), 3);
  EXPECT_FALSE(SettingsStore::Open(path)->HasKey("child"));
}

TEST(StoreFaults, AFullDiskFailsTheWriteWithOneLineAndTheNextFittingWriteIsKept) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  auto store = SqliteSettingsStore::OpenFile(path);
  store->SetString("save", "small");
  ASSERT_TRUE(store->LimitPages(1));  // no room for another page

  ScopedMemoryLog log;
  // SQLite pages hold at most 65536 bytes, so 200000 bytes need at least four pages whatever the
  // page size, and the limit set above refuses them.
  const std::string big(200000, 'x');
  EXPECT_FALSE(store->SetString("save", big));
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_NE(log->Lines()[0].find("cannot write 'save': database or disk is full"), std::string::npos)
      << log->Lines()[0];
  EXPECT_EQ(SettingsStore::Open(path)->GetString("save"), "small") << "the last complete save is intact";
  {
    StoreTransaction transaction(*store);
    store->SetString("save", big);
    EXPECT_FALSE(transaction.Commit());
  }
  EXPECT_EQ(SettingsStore::Open(path)->GetString("save"), "small");

  ASSERT_TRUE(store->LimitPages(1000000));  // space again
  // Nothing is set inside this transaction, so its commit can only be writing the value left over
  // from the failed saves.
  StoreTransaction next(*store);
  EXPECT_TRUE(next.Commit()) << "the next save writes what failed";
  EXPECT_EQ(SettingsStore::Open(path)->GetString("save"), big);
}

// Runs `body` in a child as the "nobody" user, so file modes bind even when the tests run as root;
// the body's expectations are reported through the exit status.
void AsUnprivileged(const std::string& dir, const std::function<bool()>& body) {
  constexpr uid_t kNobody = 65534;
  // Root hands the folder to the user the child becomes, so the child can write there. For any
  // other user the chown may fail and the second operand lets the test go on.
  ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody) == 0 || ::geteuid() != 0, true);
  pid_t pid = ::fork();
  if (pid == 0) {
    // The group is changed first, because after setuid the process no longer has the right to
    // change it. A test run without root skips both and runs the body as itself.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: an expectation failed in the child, 2: cannot drop privileges";
}

TEST(StoreFaults, AFolderOrFileMadeReadOnlyDuringPlayKeepsTakingSaves) {
  TempDir dir;
  // The file is first created inside the child, so the unprivileged user owns it and may change
  // its mode.
  const std::string path = dir.File("prefs.sqlite3");
  AsUnprivileged(dir.Path(), [&] {
    auto store = SettingsStore::Open(path);
    ScopedMemoryLog log;
    bool ok = store->SetInt("k", 1);
    // The call stands before `&& ok`, so each step runs even after an earlier one failed, and the
    // modes are put back in every case.
    ok = ::chmod(dir.Path().c_str(), 0500) == 0 && ok;
    ok = ::chmod(path.c_str(), 0400) == 0 && ok;
    // The open connection holds its files: writes still reach the disk.
    ok = store->SetInt("k", 2) && ok;
    ok = store->GetInt("k") == 2 && log->Lines().empty() && ok;
    ::chmod(dir.Path().c_str(), 0700);
    ::chmod(path.c_str(), 0600);
    // Closes the store so that the last check reads through a new connection, after the modes that
    // opening needs are restored.
    store.reset();
    return ok && SettingsStore::Open(path)->GetInt("k") == 2;
  });
}

TEST(StoreFaults, TheStoreAndItsWriteAheadFilesAreOwnerOnlyWhateverTheMask) {
  TempDir dir;
  const std::string path = dir.File("data/prefs.sqlite3");
  mode_t previous = ::umask(0);
  auto store = SettingsStore::Open(path);
  store->SetInt("k", 1);
  ::umask(previous);
  EXPECT_EQ(Mode(dir.File("data")), 0700u);
  // The store must still be open here: SQLite normally deletes the -wal and -shm files when the
  // last connection closes.
  for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(Mode(path + suffix), 0600u) << suffix;
}

}  // namespace
}  // namespace engine
