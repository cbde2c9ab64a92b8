// Settings store: typed round trips on a real file, refusing foreign files untouched, transactions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine/log/Log.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "support/RunProgram.h"

namespace engine {
namespace {

// Built by appending: g++ 12 at -O3 warns falsely on "x" + std::to_string(i).
std::string Key(char prefix, std::size_t i) {
  std::string key(1, prefix);
  key += std::to_string(i);
  return key;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

unsigned Mode(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(SettingsStore, ValuesSurviveReopenWithTheirExactBits) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  const std::vector<float> floats = {0.1f,
                                     -0.0f,
                                     1.0f / 3.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity()};
  const std::vector<int> ints = {0, -1, std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max()};
  const std::vector<std::string> texts = {"", "{\"Items\":[{\"id\":\"Tile_1\"}]}",
                                          "Ресурсов недостаточно", std::string(200000, 'x')};
  {
    auto store = SettingsStore::Open(path);
    for (std::size_t i = 0; i < floats.size(); ++i)
      ASSERT_TRUE(store->SetFloat(Key('f', i), floats[i]));
    for (std::size_t i = 0; i < ints.size(); ++i)
      ASSERT_TRUE(store->SetInt(Key('i', i), ints[i]));
    for (std::size_t i = 0; i < texts.size(); ++i)
      ASSERT_TRUE(store->SetString(Key('t', i), texts[i]));
    ASSERT_TRUE(store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
  }
  auto store = SettingsStore::Open(path);
  for (std::size_t i = 0; i < floats.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store->GetFloat(Key('f', i), 7.0f)),
              std::bit_cast<std::uint32_t>(floats[i]))
        << floats[i];
  for (std::size_t i = 0; i < ints.size(); ++i)
    EXPECT_EQ(store->GetInt(Key('i', i), 7), ints[i]);
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(store->GetString(Key('t', i), "default"), texts[i]);
  EXPECT_TRUE(std::isnan(store->GetFloat("nan", 1.0f)));
}

TEST(SettingsStore, ReadOfAnotherKindOrMissingKeyGivesTheDefault) {
  auto store = SettingsStore::OpenInMemory();
  store->SetInt("int", 5);
  store->SetFloat("float", 2.5f);
  store->SetString("text", "5");
  EXPECT_EQ(store->GetFloat("int", -1.0f), -1.0f);
  EXPECT_EQ(store->GetString("int", "d"), "d");
  EXPECT_EQ(store->GetInt("float", -1), -1);
  EXPECT_EQ(store->GetString("float", "d"), "d");
  EXPECT_EQ(store->GetInt("text", -1), -1);
  EXPECT_EQ(store->GetFloat("text", -1.0f), -1.0f);
  EXPECT_EQ(store->GetInt("missing", 42), 42);
  EXPECT_EQ(store->GetString("missing"), "");

  // A write of another kind replaces the kind as well as the value.
  store->SetString("int", "now text");
  EXPECT_EQ(store->GetInt("int", -1), -1);
  EXPECT_EQ(store->Find("int")->kind, StoredKind::Text);
}

TEST(SettingsStore, KeysAndEmptyTextsAreStoredAsGiven) {
  auto store = SettingsStore::OpenInMemory();
  const std::string hostile = "x'); DROP TABLE prefs; --";
  ASSERT_TRUE(store->SetString(hostile, "v"));
  ASSERT_TRUE(store->SetString("", "empty key"));
  ASSERT_TRUE(store->SetString("empty", ""));
  EXPECT_EQ(store->GetString(hostile), "v");
  EXPECT_EQ(store->GetString("", "d"), "empty key");
  EXPECT_TRUE(store->HasKey("empty"));
  EXPECT_EQ(store->GetString("empty", "d"), "") << "stored empty text is a value, not a miss";
  EXPECT_FALSE(store->HasKey("x"));
}

TEST(SettingsStore, ListAndFindGiveKindsAndValueTexts) {
  auto store = SettingsStore::OpenInMemory();
  store->SetString("b", "hello");
  store->SetFloat("a", 0.1f);
  store->SetInt("c", -7);
  std::vector<StoredEntry> all = store->List();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].key, "a");
  EXPECT_EQ(all[0].kind, StoredKind::Float);
  EXPECT_EQ(all[0].value, "0.1") << "the shortest text that reads back as the same float";
  EXPECT_EQ(all[1].key, "b");
  EXPECT_EQ(all[1].value, "hello");
  EXPECT_EQ(all[2].kind, StoredKind::Int);
  EXPECT_EQ(all[2].value, "-7");
  EXPECT_FALSE(store->Find("zzz").has_value());

  EXPECT_TRUE(store->DeleteKey("b"));
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_TRUE(store->DeleteKey("b")) << "deleting an absent key is not a failure";
  EXPECT_TRUE(store->DeleteAll());
  EXPECT_TRUE(store->List().empty());
}

TEST(SettingsStore, KindNamesParseBack) {
  for (StoredKind kind : {StoredKind::Int, StoredKind::Float, StoredKind::Text}) {
    StoredKind parsed = StoredKind::Text;
    EXPECT_TRUE(ParseStoredKind(StoredKindName(kind), parsed));
    EXPECT_EQ(parsed, kind);
  }
  StoredKind unused;
  EXPECT_FALSE(ParseStoredKind("integer", unused));
}

TEST(SettingsStore, PrefsThrowsUntilAStoreIsSet) {
  SetPrefs(nullptr);
  EXPECT_THROW(Prefs(), std::logic_error);
  auto store = SettingsStore::OpenInMemory();
  SetPrefs(store.get());
  EXPECT_EQ(&Prefs(), store.get());
  SetPrefs(nullptr);
  EXPECT_THROW(Prefs(), std::logic_error);
}

TEST(SettingsStoreFile, CreatesPrivateFolderAndFileInWriteAheadMode) {
  TempDir dir;
  const std::string folder = dir.File("a/b");
  const std::string path = folder + "/prefs.sqlite3";
  {
    auto store = SettingsStore::Open(path);
    store->SetInt("k", 1);
  }
  EXPECT_EQ(Mode(dir.File("a")), 0700u);
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_EQ(Mode(path), 0600u);
  std::string bytes = ReadFile(path);
  ASSERT_GE(bytes.size(), 20u);
  EXPECT_EQ(bytes[18], 2) << "write-ahead log recorded in the file header";
  EXPECT_EQ(bytes[19], 2);
  // The new store is made beside its place and moved in: nothing of that is left over.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "prefs.sqlite3" || name == "prefs.sqlite3-wal" || name == "prefs.sqlite3-shm") << name;
  }
  EXPECT_EQ(SettingsStore::Open(path)->GetInt("k"), 1);
}

// Writes a database with the sqlite3 shell (the store never makes foreign schemas itself).
bool MakeDatabase(const std::string& path, const std::string& sql) {
  std::string command = "sqlite3 '" + path + "' \"" + sql + "\" 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

TEST(SettingsStoreFile, RefusesFilesThatAreNotSettingsStoresAndLeavesThemAlone) {
  struct Case {
    const char* name;
    std::string bytes;      // written as the file, unless `sql` is given
    const char* sql;        // builds the file with the sqlite3 shell
    const char* cause;      // expected in the message
  };
  std::string corrupt = std::string("SQLite format 3", 16) + std::string(4080, '\x5a');
  const std::vector<Case> cases = {
      {"text file", "these are my notes\n", nullptr, "not an SQLite database"},
      {"short file", "SQLite", nullptr, "not an SQLite database"},
      {"corrupt database", corrupt, nullptr, "not a valid SQLite database"},
      // Past a header that asks for the write-ahead log, which the store then takes as set.
      {"corrupt database in write-ahead mode", corrupt.substr(0, 18) + "\x02\x02" + corrupt.substr(20), nullptr,
       "not a valid SQLite database"},
      {"other database", "", "CREATE TABLE scores (name TEXT, points INT);",
       "has no prefs table"},
      {"wrong prefs table", "", "CREATE TABLE prefs (name TEXT, data BLOB);",
       "does not have the columns"},
  };
  // The game's way of opening (a missing file is made on the first write) checks a file that is
  // there exactly as the plain one does.
  for (const bool madeOnFirstWrite : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (madeOnFirstWrite ? ", made on first write" : ""));
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite3");
    if (c.sql) {
      if (!MakeDatabase(path, c.sql)) GTEST_SKIP() << "the sqlite3 shell is not installed";
    } else {
      WriteFile(path, c.bytes);
    }
    const std::string before = ReadFile(path);
    try {
      if (madeOnFirstWrite)
        SqliteSettingsStore::OpenFileMadeOnFirstWrite(path);
      else
        SettingsStore::Open(path);
      ADD_FAILURE() << "opened";
    } catch (const StoreError& e) {
      std::string message = e.what();
      EXPECT_NE(message.find(path), std::string::npos) << message;
      EXPECT_NE(message.find(c.cause), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos);
    }
    EXPECT_EQ(ReadFile(path), before);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(Exists(path + suffix));
  }
}

// A missing store opened by the game is made by the first write or commit, with what it wrote,
// and only then reported saved; one never written leaves nothing behind.
TEST(SettingsStoreFile, MadeOnFirstWriteHoldsWhatWasWrittenOnceItReportsSaved) {
  TempDir dir;
  const std::string path = dir.File("data/prefs.sqlite3");
  SqliteSettingsStore::OpenFileMadeOnFirstWrite(path)->GetInt("k");
  EXPECT_TRUE(Exists(dir.File("data"))) << "the folder is made at once";
  EXPECT_FALSE(Exists(path)) << "nothing written, nothing made";

  ScopedMemoryLog log;
  auto store = SqliteSettingsStore::OpenFileMadeOnFirstWrite(path);
  EXPECT_EQ(store->GetInt("k", -1), -1);
  EXPECT_FALSE(store->Find("k"));
  EXPECT_TRUE(store->List().empty());
  store->BeginTransaction();
  store->SetInt("k", 1);
  store->SetString("t", "x");
  EXPECT_EQ(store->GetInt("k"), 1);
  EXPECT_FALSE(Exists(path)) << "made at the commit, not before";
  ASSERT_TRUE(store->Commit());
  EXPECT_EQ(Mode(path), 0600u);
  const std::string bytes = ReadFile(path);
  ASSERT_GE(bytes.size(), 20u);
  EXPECT_EQ(bytes[18], 2) << "write-ahead log recorded in the file header";
  {
    auto other = SettingsStore::Open(path);
    EXPECT_EQ(other->GetInt("k"), 1);
    EXPECT_EQ(other->GetString("t"), "x");
  }
  EXPECT_TRUE(store->SetInt("k", 2)) << "later writes go to the file";
  EXPECT_EQ(SettingsStore::Open(path)->GetInt("k"), 2);
  EXPECT_TRUE(log->Lines().empty()) << log->Lines()[0];
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("data"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "prefs.sqlite3" || name == "prefs.sqlite3-wal" || name == "prefs.sqlite3-shm") << name;
  }
}

// The file cannot be made when the first write comes (its place taken): the write fails with one
// error line, is kept, and the next save makes the file with it once it can.
TEST(SettingsStoreFile, MadeOnFirstWriteKeepsAWriteThatCannotMakeTheFileForTheNextSave) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  auto store = SqliteSettingsStore::OpenFileMadeOnFirstWrite(path);
  std::filesystem::create_directory(path);
  ScopedMemoryLog log;
  EXPECT_FALSE(store->SetInt("k", 1));
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_NE(log->Lines()[0].find("[error] settings store " + path + ": cannot write 'k': the file cannot be made"),
            std::string::npos)
      << log->Lines()[0];
  EXPECT_TRUE(store->HasUnsavedWrites());
  EXPECT_EQ(store->GetInt("k"), 1);
  std::filesystem::remove(path);
  EXPECT_TRUE(store->Flush());
  EXPECT_EQ(SettingsStore::Open(path)->GetInt("k"), 1);
}

// The statements a start does not need are prepared when first used: one that cannot be then
// (here its table was dropped by another program) fails as a write does, logged, kept, no throw.
TEST(SettingsStoreFile, AStatementPreparedWhenFirstUsedFailsLikeAFailedWrite) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  auto store = SqliteSettingsStore::OpenFile(path);
  ASSERT_TRUE(store->SetInt("k", 1));
  if (!MakeDatabase(path, "DROP TABLE prefs;")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  ScopedMemoryLog log;
  EXPECT_FALSE(store->DeleteKey("k"));
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_EQ(log->Lines()[0], "[error] settings store " + path + ": cannot delete 'k': no such table: prefs");
  EXPECT_TRUE(store->HasUnsavedWrites());
  EXPECT_FALSE(store->Find("k")) << "the waiting delete is what reads see";
}

TEST(SettingsStoreFile, RefusesAPlaceItCannotCreate) {
  // Works as root too: no permission bit stops a folder from being made under a regular file.
  TempDir dir;
  WriteFile(dir.File("file"), "x");
  const std::string path = dir.File("file/sub/prefs.sqlite3");
  try {
    SettingsStore::Open(path);
    ADD_FAILURE() << "opened";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("is not a folder"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFile(dir.File("file")), "x");
}

TEST(SettingsStoreFile, RefusesReadOnlyFileAndFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  SettingsStore::Open(path)->SetInt("k", 1);
  const std::string before = ReadFile(path);

  ::chmod(path.c_str(), 0400);
  EXPECT_THROW(
      try { SettingsStore::Open(path); } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("the file is read-only"), std::string::npos);
        throw;
      },
      StoreError);
  ::chmod(path.c_str(), 0600);

  ::chmod(dir.Path().c_str(), 0500);
  EXPECT_THROW(
      try { SettingsStore::Open(path); } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("is read-only"), std::string::npos);
        throw;
      },
      StoreError);
  ::chmod(dir.Path().c_str(), 0700);
  EXPECT_EQ(ReadFile(path), before);
}

TEST(SettingsStoreTransaction, NestedWritesReachOtherReadersOnlyAtTheOutermostCommit) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  auto writer = SettingsStore::Open(path);
  auto reader = SettingsStore::Open(path);
  writer->BeginTransaction();
  writer->BeginTransaction();
  writer->SetInt("k", 1);
  EXPECT_TRUE(writer->Commit());
  EXPECT_EQ(writer->GetInt("k"), 1) << "a transaction sees its own writes";
  EXPECT_FALSE(reader->HasKey("k"));
  EXPECT_TRUE(writer->Commit());
  EXPECT_EQ(reader->GetInt("k"), 1);
}

TEST(SettingsStoreTransaction, RollbackKeepsThePreviousSave) {
  ScopedMemoryLog log;
  auto store = SettingsStore::OpenInMemory();
  store->SetString("save", "old");
  {
    StoreTransaction transaction(*store);
    store->SetString("save", "half written");
  }  // no commit: rolled back
  EXPECT_EQ(store->GetString("save"), "old");

  // An inner rollback loses the whole transaction.
  StoreTransaction outer(*store);
  store->SetString("save", "new");
  store->BeginTransaction();
  store->Rollback();
  EXPECT_FALSE(store->SetString("save", "newer")) << "the transaction is already lost";
  EXPECT_FALSE(outer.Commit());
  EXPECT_EQ(store->GetString("save"), "old");
  EXPECT_EQ(log->Lines().size(), 1u);

  StoreTransaction next(*store);
  store->SetString("save", "new");
  EXPECT_TRUE(next.Commit()) << "a lost transaction does not spoil the next one";
  EXPECT_EQ(store->GetString("save"), "new");
}

// A key read once is answered from memory (another connection's later write is not seen: in the game
// only this store writes the file); every write, delete and rollback through the store shows at once.
// Also with every entry read ahead at the open, as the game opens its store.
TEST(SettingsStoreMemory, ReadsAfterTheFirstComeFromMemoryAndFollowEveryChangeThroughTheStore) {
  for (const bool readAhead : {false, true}) {
  SCOPED_TRACE(readAhead ? "read ahead" : "read when asked");
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  auto store = SqliteSettingsStore::OpenFile(path);
  auto other = SettingsStore::Open(path);
  if (readAhead) {
    ASSERT_TRUE(store->ReadAhead(1 << 20));
  }
  store->SetInt("n", 1);
  ASSERT_EQ(store->Find("n")->value, "1");
  EXPECT_FALSE(store->Find("absent"));
  other->SetInt("n", 2);
  other->SetString("absent", "x");
  EXPECT_EQ(store->Find("n")->value, "1") << "read again from the database";
  EXPECT_FALSE(store->Find("absent")) << "read again from the database";

  // Peek, the copy-free lookup stored values use, always agrees with Find.
  const auto find = [&](const char* key) {
    auto e = store->Find(key);
    const StoredEntry* peeked = store->Peek(key);
    EXPECT_EQ(peeked != nullptr, e.has_value()) << key;
    if (peeked && e) {
      EXPECT_EQ(peeked->value, e->value) << key;
    }
    return e ? std::string(StoredKindName(e->kind)) + ":" + e->value : std::string("absent");
  };
  store->SetFloat("n", 0.1f);
  EXPECT_EQ(find("n"), "float:0.1");
  store->SetFloat("n", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(find("n"), "float:nan");
  store->SetString("n", "");
  EXPECT_EQ(find("n"), "text:");
  store->DeleteKey("n");
  EXPECT_EQ(find("n"), "absent");
  store->SetInt("n", -7);
  {
    StoreTransaction transaction(*store);
    store->SetInt("n", 8);
    EXPECT_EQ(find("n"), "int:8");
  }  // rolled back
  EXPECT_EQ(find("n"), "int:-7");
  EXPECT_EQ(find("absent"), "text:x") << "a rollback forgets what was known";
  store->DeleteAll();
  EXPECT_EQ(find("n"), "absent");
  EXPECT_EQ(find("absent"), "absent");
  // What memory holds is what a fresh connection reads from the file.
  auto reopened = SettingsStore::Open(path);
  store->SetInt("n", 3);
  EXPECT_EQ(reopened->Find("n")->value, "3");
  }
}

// Read ahead, every entry reads exactly as a lookup in the file gives it (odd rows the table's
// rules should not allow included), and a key not there is known absent; with more than the
// budget, or a table not made by this program, lookups still go to the file.
TEST(SettingsStoreMemory, ReadAheadGivesWhatLookupsInTheFileGive) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  {
    auto store = SettingsStore::Open(path);
    store->SetInt("i", 42);
    store->SetFloat("f", 0.1f);
    store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store->SetString("t", std::string(3000, 'x'));
  }
  if (!MakeDatabase(path, "PRAGMA ignore_check_constraints=1; INSERT INTO prefs VALUES ('odd', 'weird', 'v'), "
                          "('emptykind', '', 'v'), ('textfloat', 'float', 'abc'), (x'6b6579', 'text', 'blob key');"))
    GTEST_SKIP() << "the sqlite3 shell is not installed";
  const std::vector<std::string> keys = {"i", "f", "nan", "t", "odd", "emptykind", "textfloat", "key", "absent"};
  const auto text = [](const std::optional<StoredEntry>& e) {
    return e ? std::string(StoredKindName(e->kind)) + ":" + e->value + ":" + e->oddKind : std::string("absent");
  };
  auto plain = SqliteSettingsStore::OpenFile(path);
  auto ahead = SqliteSettingsStore::OpenFile(path);
  auto partly = SqliteSettingsStore::OpenFile(path);
  EXPECT_TRUE(ahead->ReadAhead(1 << 20));
  EXPECT_FALSE(partly->ReadAhead(100)) << "more than the budget";
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(text(ahead->Find(key)), text(plain->Find(key)));
    EXPECT_EQ(text(partly->Find(key)), text(plain->Find(key)));
  }
  EXPECT_EQ(text(ahead->Find("odd")), "text:v:weird");
  EXPECT_EQ(text(ahead->Find("emptykind")), "text:v:''");

  // Another collation makes "A" and "a" one key; only a lookup in the file knows that.
  TempDir other;
  const std::string foreign = other.File("prefs.sqlite3");
  ASSERT_TRUE(MakeDatabase(foreign, "CREATE TABLE prefs (key TEXT COLLATE NOCASE PRIMARY KEY, kind TEXT NOT NULL "
                                    "CHECK (kind IN ('int','float','text')), value); INSERT INTO prefs VALUES "
                                    "('Name', 'text', 'x');"));
  auto store = SqliteSettingsStore::OpenFile(foreign);
  EXPECT_FALSE(store->ReadAhead(1 << 20));
  EXPECT_EQ(text(store->Find("name")), "text:x:");
}

TEST(SettingsStoreTransaction, LockedStoreFailsWritesWithOneLogLineAndNoThrow) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  auto holder = SettingsStore::Open(path);
  auto blocked = SqliteSettingsStore::OpenFile(path, 20);
  holder->BeginTransaction();
  holder->SetInt("k", 1);

  ScopedMemoryLog log;
  EXPECT_FALSE(blocked->SetInt("k", 2));
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_EQ(log->Lines()[0].rfind("[error] settings store " + path + ": cannot write 'k': ", 0), 0u)
      << log->Lines()[0];
  EXPECT_EQ(blocked->GetInt("k", -1), 2) << "play reads what it wrote while the write waits";
  ASSERT_TRUE(blocked->Peek("k"));
  EXPECT_EQ(blocked->Peek("k")->value, "2");

  log.sink().Clear();
  blocked->BeginTransaction();
  EXPECT_FALSE(blocked->SetInt("k", 3));
  EXPECT_FALSE(blocked->SetString("t", "x"));
  EXPECT_EQ(blocked->GetInt("k", -1), 3) << "a transaction that cannot commit still reads its own writes";
  EXPECT_EQ(blocked->GetString("t"), "x");
  EXPECT_FALSE(blocked->Commit());
  EXPECT_EQ(blocked->GetInt("k", -1), 3);
  EXPECT_EQ(log->Lines().size(), 1u) << "one line for the failed begin, nothing more";

  EXPECT_TRUE(holder->Commit());
  EXPECT_FALSE(blocked->SetInt("k", 4)) << "a failed store is tried again at the next save, not every write";
  EXPECT_EQ(log->Lines().size(), 1u);
  EXPECT_EQ(holder->GetInt("k"), 1);
  EXPECT_TRUE(blocked->Flush());
  EXPECT_FALSE(blocked->HasUnsavedWrites());
  EXPECT_EQ(holder->GetInt("k"), 4);
  EXPECT_EQ(holder->GetString("t"), "x") << "the failed save was made again";
}

}  // namespace
}  // namespace engine
