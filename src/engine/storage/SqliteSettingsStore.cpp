// SQLite settings store: an existing file is checked before anything writes to it; play-time
// failures are logged and reported, never thrown.
#include "engine/storage/SqliteSettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>
#include <utility>

#include "engine/log/Log.h"

namespace engine {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
    "('int','float','text')), value)";

constexpr const char* kCreateTableIfMissing =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
    "('int','float','text')), value)";

// Indexed by SqliteSettingsStore::Statement.
constexpr const char* kStatementSql[] = {
    "SELECT kind, value FROM prefs WHERE key = ?1",
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "SELECT key, kind, value FROM prefs ORDER BY key",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

constexpr const char* kSidecarSuffixes[] = {"-wal", "-shm", "-journal"};

// Error lines about one thing come at most this often; the next one says how many were left out.
constexpr auto kErrorLineGap = std::chrono::minutes(1);

[[noreturn]] void Fail(const std::string& path, const std::string& cause) {
  throw StoreError("cannot open settings store " + path + ": " + cause);
}

std::string ErrnoText() { return std::strerror(errno); }

// Creates `dir` and its missing parents with mode 0700; an existing folder is left as it is.
void MakeDirectories(const std::string& storePath, const std::filesystem::path& dir) {
  if (dir.empty()) return;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) Fail(storePath, dir.string() + " is not a folder");
    return;
  }
  // ENOTDIR: some parent is a file; the recursion names it.
  if (errno != ENOENT && errno != ENOTDIR) Fail(storePath, dir.string() + ": " + ErrnoText());
  MakeDirectories(storePath, dir.parent_path());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    Fail(storePath, "cannot create the folder " + dir.string() + ": " + ErrnoText());
}

// An empty file is a new database to SQLite; anything else must carry its header. Returns true
// when the header says the database keeps a write-ahead log (both format versions 2).
bool CheckHeader(const std::string& path, off_t size) {
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the terminating NUL
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) Fail(path, "cannot read the file: " + ErrnoText());
  char header[20] = {};
  ssize_t got = size >= 100 ? ::read(fd, header, sizeof header) : 0;
  ::close(fd);
  if (got != static_cast<ssize_t>(sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
    Fail(path, "the file is not an SQLite database");
  return header[18] == 2 && header[19] == 2;
}

// The store and its write-ahead files are never reached through a link: whatever it points at is
// not ours to write.
void RefuseLinks(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) Fail(path, "it is a symbolic link");
  for (const char* suffix : kSidecarSuffixes)
    if (::lstat((path + suffix).c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      Fail(path, path + suffix + " is a symbolic link");
}

// Checks an existing file, or creates a new one (0600). Returns true when it created the file;
// `wal` tells whether an existing one already keeps a write-ahead log.
bool PrepareFile(const std::string& path, const std::string& dir, bool& wal) {
  RefuseLinks(path);
  wal = false;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) Fail(path, "it is not a regular file");
    if (st.st_size > 0) wal = CheckHeader(path, st.st_size);
    if (::access(path.c_str(), W_OK) != 0) Fail(path, "the file is read-only");
    // Write-ahead logging needs to create its files beside the database.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) Fail(path, "the folder " + dir + " is read-only");
    return false;
  }
  if (errno != ENOENT) Fail(path, ErrnoText());
  if (::access(dir.c_str(), W_OK | X_OK) != 0) Fail(path, "the folder " + dir + " is read-only");
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Another program made it first: it is an existing file then, checked as such.
  if (fd < 0 && errno == EEXIST) return PrepareFile(path, dir, wal);
  if (fd < 0) Fail(path, "cannot create the file: " + ErrnoText());
  ::close(fd);
  return true;
}

// Removes a file this attempt created, unless someone else has taken it up meanwhile.
void RemoveIfStillEmpty(const std::string& path, const struct stat& created) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && st.st_dev == created.st_dev && st.st_ino == created.st_ino &&
      st.st_size == 0)
    ::unlink(path.c_str());
}

void ThrowQueryError(sqlite3* db, const std::string& path, int rc) {
  int primary = rc & 0xff;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
    Fail(path, "the file is not a valid SQLite database");
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    Fail(path, "the database is locked by another program");
  Fail(path, sqlite3_errmsg(db));
}

// Runs one statement to its end, calling `onRow` for each row. Throws StoreError on failure.
template <typename OnRow>
void Query(sqlite3* db, const std::string& path, const char* sql, OnRow onRow) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) ThrowQueryError(db, path, rc);
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) ThrowQueryError(db, path, rc);
}

std::string ColumnString(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

bool ColumnIs(sqlite3_stmt* stmt, int column, const char* expected) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text && ::strcasecmp(text, expected) == 0;
}

// Reads the schema without writing. Returns true for an empty database that needs the table.
// `plain`: the database holds nothing but the table exactly as this program makes it (no other
// collation, index or trigger can change what a lookup by key finds).
bool CheckSchema(sqlite3* db, const std::string& path, bool& plain) {
  int objects = 0;
  bool hasPrefs = false;
  plain = false;
  Query(db, path, "SELECT type, name, sql FROM sqlite_master", [&](sqlite3_stmt* row) {
    ++objects;
    if (ColumnIs(row, 0, "table") && ColumnIs(row, 1, "prefs")) {
      hasPrefs = true;
      const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
      plain = sql && std::strcmp(sql, kCreateTable) == 0;
    }
  });
  if (objects == 0) return true;
  // The key's own index is the only other object a store of ours has.
  if (objects != 2) plain = false;
  if (plain) return false;  // the columns are the ones this program makes
  if (!hasPrefs) Fail(path, "the database has no prefs table");
  // Expected columns: name, declared type, must be NOT NULL, primary key position.
  struct Column { const char* name; const char* type; int notNull; int pk; };
  static constexpr Column kColumns[] = {{"key", "TEXT", 0, 1}, {"kind", "TEXT", 1, 0},
                                        {"value", "", 0, 0}};
  std::size_t index = 0;
  bool matches = true;
  Query(db, path, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* row) {
    if (index >= std::size(kColumns)) {
      matches = false;
      return;
    }
    const Column& want = kColumns[index++];
    matches = matches && ColumnIs(row, 1, want.name) && ColumnIs(row, 2, want.type) &&
              sqlite3_column_int(row, 3) == want.notNull && sqlite3_column_int(row, 5) == want.pk;
  });
  if (!matches || index != std::size(kColumns))
    Fail(path, "the prefs table does not have the columns key, kind, value");
  return false;
}

// `wal`: the file's header already asks for the write-ahead log, which SQLite then keeps (it has
// read the file by now), so there is nothing to switch.
void Configure(sqlite3* db, const std::string& path, bool createTable, bool wal) {
  if (!wal || createTable) {
    std::string mode;
    Query(db, path, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* row) { mode = ColumnString(row, 0); });
    if (::strcasecmp(mode.c_str(), "wal") != 0)
      Fail(path, "cannot switch the database to write-ahead logging");
  }
  Query(db, path, "PRAGMA synchronous=FULL", [](sqlite3_stmt*) {});
  // A second program may make the table at the same moment; either one's table will do.
  if (createTable) Query(db, path, kCreateTableIfMissing, [](sqlite3_stmt*) {});
}

bool SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | flags);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// A new store is made whole beside its place, with nothing synced until it is done, and then
// moved over the empty file: two syncs where making it in place takes seven (a rollback journal
// for the switch to write-ahead logging, then the log's first commit), and a power cut leaves
// either the empty file (a new store next time) or the finished one. False, with nothing left
// behind, when any step fails: the store is then made in place.
bool BuildFresh(const std::string& path, const std::string& dir) {
  const std::string temp = path + ".new." + std::to_string(::getpid());
  ::unlink(temp.c_str());  // left by a process of the same number that was cut off
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                            nullptr) == SQLITE_OK;
  const auto exec = [&](const char* sql) { return ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
  ok = exec("PRAGMA synchronous=OFF") && exec("PRAGMA journal_mode=MEMORY") && exec(kCreateTable);
  bool wal = false;
  ok = ok && sqlite3_exec(db, "PRAGMA journal_mode=WAL",
                          [](void* out, int, char** values, char**) {
                            *static_cast<bool*>(out) = values[0] && ::strcasecmp(values[0], "wal") == 0;
                            return 0;
                          },
                          &wal, nullptr) == SQLITE_OK && wal;
  // Closing the last connection empties and removes the (still empty) write-ahead files.
  ok = sqlite3_close_v2(db) == SQLITE_OK && ok;
  ok = ok && SyncPath(temp, 0) && ::rename(temp.c_str(), path.c_str()) == 0 && SyncPath(dir, O_DIRECTORY);
  if (!ok)
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((temp + suffix).c_str());
  return ok;
}

// Binds text by pointer: every statement is stepped and reset before the text goes away. An
// empty view may carry a null pointer, which SQLite would store as NULL.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                      SQLITE_UTF8);
}

bool KindFromColumn(sqlite3_stmt* stmt, int column, StoredKind& kind) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text && ParseStoredKind(text, kind);
}

// SQLite stores NaN as NULL, so a float entry holding NULL is NaN.
bool ColumnFloat(sqlite3_stmt* stmt, int column, float& out) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_FLOAT: out = static_cast<float>(sqlite3_column_double(stmt, column)); return true;
    case SQLITE_INTEGER: out = static_cast<float>(sqlite3_column_int64(stmt, column)); return true;
    case SQLITE_NULL: out = std::numeric_limits<float>::quiet_NaN(); return true;
    default: return false;
  }
}

std::string FormatFloat(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Once, before SQLite starts: no page cache is made in bulk. By default every connection lays out
// room for 20 pages (86 KB) at once and writes into all of it, although a settings store reads a
// handful; pages are allocated as they are used instead. Too late (SQLite already started by
// someone else) changes nothing.
void ConfigureLibrary() {
  static const bool configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
  (void)configured;
}

// The start of every open of a store file: SQLite set up, the folder made if missing; returns the
// folder, "." for a bare file name.
std::string StoreFolder(const std::string& path) {
  ConfigureLibrary();
  if (path.empty()) Fail(path, "no path given");
  const std::filesystem::path dirPath = std::filesystem::path(path).parent_path();
  MakeDirectories(path, dirPath);
  return dirPath.empty() ? std::string(".") : dirPath.string();
}

}  // namespace

void SqliteSettingsStore::StartLibrary() {
  ConfigureLibrary();
  sqlite3_initialize();
}

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::OpenFile(const std::string& path,
                                                                   int busyTimeoutMs) {
  return OpenFileIn(path, StoreFolder(path), busyTimeoutMs);
}

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::OpenFileIn(const std::string& path, const std::string& dir,
                                                                     int busyTimeoutMs) {
  bool wal = false;
  bool created = PrepareFile(path, dir, wal);
  struct stat createdFile {};
  if (created && ::lstat(path.c_str(), &createdFile) != 0) created = false;
  if (created && BuildFresh(path, dir)) created = false;  // a finished store now, kept whatever follows

  sqlite3* db = nullptr;
  try {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) Fail(path, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    bool plain = false;
    bool fresh = CheckSchema(db, path, plain);
    Configure(db, path, fresh, wal);
    std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(db, path));
    db = nullptr;  // the store owns it now
    store->file_ = true;
    store->plainSchema_ = fresh || plain;
    store->busyTimeoutMs_ = busyTimeoutMs;
    store->writeWaitMs_ = busyTimeoutMs;
    sqlite3_busy_handler(store->db_, &SqliteSettingsStore::OnBusy, store.get());
    store->RecordFileIdentity();
    store->PrepareStatements();
    return store;
  } catch (...) {
    if (db) sqlite3_close_v2(db);  // SQLite removes the write-ahead files it made itself
    // The write-ahead files are never removed here: a program that opened the store meanwhile
    // may be using them.
    if (created) RemoveIfStillEmpty(path, createdFile);
    throw;
  }
}

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::OpenFileMadeOnFirstWrite(const std::string& path,
                                                                                   int busyTimeoutMs) {
  const std::string dir = StoreFolder(path);
  struct stat st;
  // Anything at the path (or a path that cannot be looked at) is opened, checked and refused as always.
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return OpenFileIn(path, dir, busyTimeoutMs);
  RefuseLinks(path);  // the write-ahead files' places too
  // Refused now, as a file made now would be.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) Fail(path, "the folder " + dir + " is read-only");
  // Held in memory as a store whose file went away: the first write or commit makes the file (two
  // syncs, see BuildFresh) with what was written, and only then reports it saved.
  std::unique_ptr<SqliteSettingsStore> store = OpenMemory();
  store->path_ = path;
  store->file_ = true;
  store->detached_ = true;
  store->notYetMade_ = true;
  store->busyTimeoutMs_ = busyTimeoutMs;
  store->writeWaitMs_ = busyTimeoutMs;
  return store;
}

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::OpenMemory() {
  ConfigureLibrary();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                                SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    Fail(":memory:", sqlite3_errstr(rc));
  }
  std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(db, ":memory:"));
  Query(db, store->path_, kCreateTable, [](sqlite3_stmt*) {});
  store->plainSchema_ = true;
  store->PrepareStatements();
  return store;
}

SqliteSettingsStore::SqliteSettingsStore(sqlite3* db, std::string path)
    : db_(db), path_(std::move(path)) {}

SqliteSettingsStore::~SqliteSettingsStore() {
  if (db_ && depth_ > 0 && !sqlite3_get_autocommit(db_)) Run(Stmt(kRollback), "cannot roll back");
  CloseConnection();
}

void SqliteSettingsStore::CloseConnection() {
  for (sqlite3_stmt*& stmt : statements_) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SqliteSettingsStore::RecordFileIdentity() {
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) return;
  fileDevice_ = st.st_dev;
  fileInode_ = st.st_ino;
}

bool SqliteSettingsStore::LimitPages(int pages) {
  std::string sql = "PRAGMA max_page_count=" + std::to_string(pages);
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteSettingsStore::SameFile() const {
  struct stat st;
  return !detached_ && ::stat(path_.c_str(), &st) == 0 && st.st_dev == fileDevice_ && st.st_ino == fileInode_;
}

void SqliteSettingsStore::BeforeWrite() {
  // A write must go to the file at the path, not to one removed or replaced since the last.
  std::string error;
  if (file_ && depth_ == 0 && !detached_ && !SameFile()) Reattach(error);  // a failure shows after the write
}

bool SqliteSettingsStore::Durable(bool ok, const std::string& what) {
  if (!ok || !file_ || depth_ > 0 || SameFile()) return ok;
  // Removed during the write: a save left in an unlinked file would vanish with the process.
  std::string error;
  if (Reattach(error)) return true;
  LogError(what, error.c_str());
  return false;
}

namespace {

// Copies the whole of `from` into `to`; false with SQLite's message in `error`.
bool CopyDatabase(sqlite3* from, sqlite3* to, std::string& error) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) {
    error = sqlite3_errmsg(to);
    return false;
  }
  int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    error = sqlite3_errstr(rc);
    return false;
  }
  return true;
}

}  // namespace

bool SqliteSettingsStore::Reattach(std::string& error) {
  ForgetKnown();  // a file put in its place holds entries of its own
  if (!detached_) {
    // Hold the data in memory and close the old connection before anything is made at the path:
    // closing deletes the write-ahead files by name, which would take a new file's with them.
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        !CopyDatabase(db_, copy, error)) {
      if (error.empty()) error = copy ? sqlite3_errmsg(copy) : "out of memory";
      sqlite3_close_v2(copy);
      error = "the file was removed or replaced and its data cannot be held: " + error;
      return false;
    }
    CloseConnection();
    // SQLite leaves the write-ahead files of a moved database where they are, and would replay
    // them into whatever file is opened at the path next. They are the old file's: its data is
    // in the copy now.
    for (const char* suffix : {"-wal", "-shm"}) ::unlink((path_ + suffix).c_str());
    db_ = copy;
    detached_ = true;
    try {
      PrepareStatements();
    } catch (const StoreError& e) {
      error = e.what();
      return false;
    }
  }
  std::unique_ptr<SqliteSettingsStore> fresh;
  try {
    fresh = OpenFile(path_, busyTimeoutMs_);
  } catch (const StoreError& e) {
    error = std::string(notYetMade_ ? "the file cannot be made (" : "the file was removed or replaced and cannot be opened again (") +
            e.what() + "); changes are kept in memory until it can be";
    return false;
  }
  // A file someone put there with entries of its own is taken as it is; a new one gets ours.
  const bool replaced = !fresh->List().empty();
  if (!replaced && !CopyDatabase(db_, fresh->db_, error)) {
    error = "the file was removed and cannot be filled again: " + error +
            "; changes are kept in memory until it can be";
    return false;  // `fresh` is dropped; the next write makes it again
  }
  CloseConnection();
  db_ = fresh->db_;
  statements_ = fresh->statements_;
  fileDevice_ = fresh->fileDevice_;
  fileInode_ = fresh->fileInode_;
  plainSchema_ = fresh->plainSchema_;
  fresh->db_ = nullptr;
  fresh->statements_ = {};
  sqlite3_busy_handler(db_, &SqliteSettingsStore::OnBusy, this);
  detached_ = false;
  if (std::exchange(notYetMade_, false) && !replaced) return true;  // made as planned: nothing to tell
  Log::Warning("settings store " + path_ +
               (replaced ? ": the file was replaced while the game ran; saving to the new file from now on"
                         : ": the file was removed while the game ran; made it again with everything saved"));
  return true;
}

// What every start runs before its first frame is prepared with the connection; the rest when
// first used. The schema was read and checked by then, so a later preparation fails only as any
// statement can (out of memory), and that failure is logged like a failed write.
void SqliteSettingsStore::PrepareStatements() {
  static_assert(std::size(kStatementSql) == kStatementCount);
  for (const Statement which : {kSelect, kUpsert, kBegin})
    if (!Stmt(which)) Fail(path_, sqlite3_errmsg(db_));
}

sqlite3_stmt* SqliteSettingsStore::Stmt(Statement which) {
  sqlite3_stmt*& stmt = statements_[which];
  if (stmt) return stmt;
  if (sqlite3_prepare_v3(db_, kStatementSql[which], -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  return stmt;
}

void SqliteSettingsStore::LogError(const std::string& what, const char* cause) {
  lastError_ = what + ": " + cause;
  const auto now = clock_();
  Throttle& throttle = throttle_[what];
  if (throttle.logged && now - throttle.last < kErrorLineGap) {
    ++throttle.leftOut;
    return;
  }
  std::string line = "settings store " + path_ + ": " + lastError_;
  if (throttle.leftOut > 0)
    line += " (" + std::to_string(throttle.leftOut) + " more like it in the last minute)";
  throttle = {now, 0, true};
  Log::Error(line);
}

int SqliteSettingsStore::OnBusy(void* self, int count) {
  auto* store = static_cast<SqliteSettingsStore*>(self);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) store->busyDeadline_ = now + std::chrono::milliseconds(store->writeWaitMs_);
  if (now >= store->busyDeadline_) return 0;
  // The deadline, not the number of naps, decides when to give up, so signals cannot shorten the wait.
  const auto nap = std::min<std::chrono::steady_clock::duration>(
      store->busyDeadline_ - now, std::chrono::milliseconds(count < 10 ? 1 + count : 10));
  std::this_thread::sleep_for(nap);
  return 1;
}

bool SqliteSettingsStore::Run(sqlite3_stmt* stmt, const std::string& what) {
  if (!stmt) {  // could not be prepared
    LogError(what, sqlite3_errmsg(db_));
    if (depth_ > 0) doom_ = Doom::Failed;
    return false;
  }
  int rc = sqlite3_step(stmt);
  bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) {
    LogError(what, sqlite3_errmsg(db_));
    if (depth_ > 0) doom_ = Doom::Failed;
  }
  sqlite3_reset(stmt);
  return ok;
}

sqlite3_stmt* SqliteSettingsStore::SelectRow(std::string_view key, StoredKind& kind, std::string* oddKind) {
  sqlite3_stmt* stmt = Stmt(kSelect);
  if (!stmt) {
    readFailed_ = true;
    LogError("cannot read '" + std::string(key) + "'", sqlite3_errmsg(db_));
    return nullptr;
  }
  BindText(stmt, 1, key);
  int rc = sqlite3_step(stmt);
  readFailed_ = rc != SQLITE_ROW && rc != SQLITE_DONE;
  if (rc == SQLITE_ROW && KindFromColumn(stmt, 0, kind)) return stmt;
  if (rc == SQLITE_ROW && oddKind) {
    // A row the schema should not allow is damage to report, not an absent key.
    *oddKind = sqlite3_column_type(stmt, 0) == SQLITE_NULL ? "NULL" : ColumnString(stmt, 0);
    if (oddKind->empty()) *oddKind = "''";
    kind = StoredKind::Text;
    return stmt;
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    LogError("cannot read '" + std::string(key) + "'", sqlite3_errmsg(db_));
  sqlite3_reset(stmt);
  return nullptr;
}

const SqliteSettingsStore::Write* SqliteSettingsStore::PendingFor(std::string_view key, bool& absent) const {
  absent = false;
  // A transaction that can no longer commit keeps its writes for the next save; until it ends,
  // reads see them as they would see writes waiting outside one.
  if (depth_ > 0 && doom_ == Doom::Failed)
    for (auto it = transactionWrites_.rbegin(); it != transactionWrites_.rend(); ++it) {
      if (!it->second.all && it->first != key) continue;
      absent = it->second.erase;
      return absent ? nullptr : &it->second;
    }
  // Inside a save that took them up, the database already holds the waiting writes.
  if (!HasUnsavedWrites() || (depth_ > 0 && transactionHoldsPending_ && doom_ == Doom::None)) return nullptr;
  auto it = pending_.find(key);
  if (it == pending_.end()) {
    absent = clearAllPending_;
    return nullptr;
  }
  absent = it->second.erase;
  return absent ? nullptr : &it->second;
}

int SqliteSettingsStore::GetInt(std::string_view key, int defaultValue) {
  bool absent = false;
  if (const Write* write = PendingFor(key, absent))
    return write->kind == StoredKind::Int ? static_cast<int>(write->integer) : defaultValue;
  if (absent) return defaultValue;
  StoredKind kind;
  sqlite3_stmt* row = SelectRow(key, kind);
  if (!row) return defaultValue;
  int result = defaultValue;
  if (kind == StoredKind::Int && sqlite3_column_type(row, 1) == SQLITE_INTEGER) {
    sqlite3_int64 value = sqlite3_column_int64(row, 1);
    if (value >= INT_MIN && value <= INT_MAX) result = static_cast<int>(value);
  }
  sqlite3_reset(row);
  return result;
}

float SqliteSettingsStore::GetFloat(std::string_view key, float defaultValue) {
  bool absent = false;
  if (const Write* write = PendingFor(key, absent))
    return write->kind == StoredKind::Float ? static_cast<float>(write->number) : defaultValue;
  if (absent) return defaultValue;
  StoredKind kind;
  sqlite3_stmt* row = SelectRow(key, kind);
  if (!row) return defaultValue;
  float result = defaultValue;
  if (kind == StoredKind::Float && !ColumnFloat(row, 1, result)) result = defaultValue;
  sqlite3_reset(row);
  return result;
}

std::string SqliteSettingsStore::GetString(std::string_view key, std::string_view defaultValue) {
  bool absent = false;
  if (const Write* write = PendingFor(key, absent))
    return write->kind == StoredKind::Text ? write->text : std::string(defaultValue);
  if (absent) return std::string(defaultValue);
  StoredKind kind;
  sqlite3_stmt* row = SelectRow(key, kind);
  if (!row) return std::string(defaultValue);
  std::string result = kind == StoredKind::Text && sqlite3_column_type(row, 1) != SQLITE_NULL
                           ? ColumnString(row, 1)
                           : std::string(defaultValue);
  sqlite3_reset(row);
  return result;
}

sqlite3_stmt* SqliteSettingsStore::PrepareUpsert(std::string_view key, StoredKind kind) {
  sqlite3_stmt* stmt = Stmt(kUpsert);
  if (!stmt) return nullptr;
  BindText(stmt, 1, key);
  BindText(stmt, 2, StoredKindName(kind));
  return stmt;
}

bool SqliteSettingsStore::Apply(const std::string& key, const Write& write) {
  if (write.all) {
    const bool ok = Run(Stmt(kDeleteAll), "cannot delete all keys");
    ForgetKnown();
    return ok;
  }
  const std::string what = (write.erase ? "cannot delete '" : "cannot write '") + key + "'";
  if (write.erase) {
    sqlite3_stmt* stmt = Stmt(kDelete);
    if (stmt) BindText(stmt, 1, key);
    const bool ok = Run(stmt, what);
    Remember(key, write, ok);
    return ok;
  }
  sqlite3_stmt* stmt = PrepareUpsert(key, write.kind);
  if (stmt) switch (write.kind) {
    case StoredKind::Int: sqlite3_bind_int64(stmt, 3, write.integer); break;
    // A double holds every float exactly, so the value reads back bit for bit (NaN becomes NULL).
    case StoredKind::Float: sqlite3_bind_double(stmt, 3, write.number); break;
    case StoredKind::Text: BindText(stmt, 3, write.text); break;
  }
  const bool ok = Run(stmt, what);
  Remember(key, write, ok);
  return ok;
}

void SqliteSettingsStore::Queue(const std::string& key, const Write& write) {
  if (write.all) {
    pending_.clear();
    clearAllPending_ = true;
    return;
  }
  pending_[key] = write;
}

bool SqliteSettingsStore::DoWrite(std::string_view key, const Write& write) {
  const std::string name(key);
  if (depth_ > 0) {
    // Kept even when refused: a save that fails is made again by the next one.
    transactionWrites_.emplace_back(name, write);
    if (WritesRefused()) return false;
    return Apply(name, write);
  }
  // Once writes fail they wait for the next save rather than stall every frame on the store.
  if (HasUnsavedWrites()) {
    Queue(name, write);
    return false;
  }
  BeforeWrite();
  const std::string what = write.all ? "cannot delete all keys"
                                        : (write.erase ? "cannot delete '" : "cannot write '") + name + "'";
  if (Durable(Apply(name, write), what)) return true;
  if (file_) Queue(name, write);
  return false;
}

bool SqliteSettingsStore::SetInt(std::string_view key, int value) {
  Write write;
  write.kind = StoredKind::Int;
  write.integer = value;
  return DoWrite(key, write);
}

bool SqliteSettingsStore::SetFloat(std::string_view key, float value) {
  Write write;
  write.kind = StoredKind::Float;
  write.number = static_cast<double>(value);
  return DoWrite(key, write);
}

bool SqliteSettingsStore::SetString(std::string_view key, std::string_view value) {
  Write write;
  write.kind = StoredKind::Text;
  write.text = std::string(value);
  return DoWrite(key, write);
}

bool SqliteSettingsStore::HasKey(std::string_view key) { return Find(key).has_value(); }

namespace {

std::string WriteText(StoredKind kind, long long integer, double number, const std::string& text) {
  switch (kind) {
    case StoredKind::Int: return std::to_string(integer);
    case StoredKind::Float: return FormatFloat(static_cast<float>(number));
    case StoredKind::Text: return text;
  }
  return text;
}

}  // namespace

void SqliteSettingsStore::Remember(const std::string& key, const Write& write, bool applied) {
  if (!applied) {
    known_.erase(key);
    knownAll_ = false;
    return;
  }
  if (write.erase) {
    known_[key] = std::nullopt;
    return;
  }
  known_[key] = StoredEntry{key, write.kind, WriteText(write.kind, write.integer, write.number, write.text), {}};
}

std::optional<StoredEntry> SqliteSettingsStore::Find(std::string_view key) {
  bool absent = false;
  if (const Write* write = PendingFor(key, absent))
    return StoredEntry{std::string(key), write->kind,
                       WriteText(write->kind, write->integer, write->number, write->text), {}};
  if (absent) return std::nullopt;
  if (auto it = known_.find(key); it != known_.end()) return it->second;
  if (knownAll_) return std::nullopt;  // read ahead with every entry: the key is not there
  StoredKind kind;
  std::string oddKind;
  sqlite3_stmt* row = SelectRow(key, kind, &oddKind);
  if (!row) {
    if (!readFailed_) known_.emplace(std::string(key), std::nullopt);
    return std::nullopt;
  }
  StoredEntry entry{std::string(key), kind, {}, oddKind};
  float number = 0.0f;
  if (kind == StoredKind::Float && ColumnFloat(row, 1, number))
    entry.value = FormatFloat(number);
  else
    entry.value = ColumnString(row, 1);
  sqlite3_reset(row);
  known_.emplace(std::string(key), entry);
  return entry;
}

const StoredEntry* SqliteSettingsStore::Peek(std::string_view key) {
  bool absent = false;
  if (!PendingFor(key, absent) && !absent)
    if (auto it = known_.find(key); it != known_.end()) return it->second ? &*it->second : nullptr;
  return SettingsStore::Peek(key);  // read, and known from now on
}

bool SqliteSettingsStore::ReadAhead(std::size_t budgetBytes) {
  if (!plainSchema_ || depth_ > 0 || HasUnsavedWrites()) return false;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  std::size_t bytes = 0;
  bool whole = true;
  int rc = SQLITE_DONE;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) continue;  // no lookup by a text key finds it
    bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)) +
             static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2));
    if (bytes > budgetBytes) {
      whole = false;
      break;
    }
    // Each entry exactly as Find reads it, an odd kind included.
    StoredEntry entry;
    entry.key = ColumnString(stmt, 0);
    if (!KindFromColumn(stmt, 1, entry.kind)) {
      entry.kind = StoredKind::Text;
      entry.oddKind = sqlite3_column_type(stmt, 1) == SQLITE_NULL ? "NULL" : ColumnString(stmt, 1);
      if (entry.oddKind.empty()) entry.oddKind = "''";
    }
    float number = 0.0f;
    if (entry.kind == StoredKind::Float && ColumnFloat(stmt, 2, number))
      entry.value = FormatFloat(number);
    else
      entry.value = ColumnString(stmt, 2);
    std::string key = entry.key;
    known_.emplace(std::move(key), std::move(entry));  // what a write put stays
  }
  sqlite3_finalize(stmt);
  knownAll_ = whole && rc == SQLITE_DONE;
  return knownAll_;
}

bool SqliteSettingsStore::DeleteKey(std::string_view key) {
  Write write;
  write.erase = true;
  return DoWrite(key, write);
}

bool SqliteSettingsStore::DeleteAll() {
  Write write;
  write.erase = write.all = true;
  return DoWrite({}, write);
}

std::vector<StoredEntry> SqliteSettingsStore::List() {
  std::vector<StoredEntry> entries;
  const bool overlay =
      HasUnsavedWrites() && !(depth_ > 0 && transactionHoldsPending_ && doom_ == Doom::None);
  if (!(overlay && clearAllPending_)) {
    sqlite3_stmt* stmt = Stmt(kList);
    int rc = SQLITE_ERROR;
    while (stmt && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      StoredEntry entry;
      if (!KindFromColumn(stmt, 1, entry.kind)) continue;
      entry.key = ColumnString(stmt, 0);
      float number = 0.0f;
      if (entry.kind == StoredKind::Float && ColumnFloat(stmt, 2, number))
        entry.value = FormatFloat(number);
      else
        entry.value = ColumnString(stmt, 2);
      entries.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) LogError("cannot list the keys", sqlite3_errmsg(db_));
    if (stmt) sqlite3_reset(stmt);
  }
  if (!overlay) return entries;
  // The waiting writes replace what the file holds, in key order.
  std::map<std::string, StoredEntry> merged;
  for (StoredEntry& entry : entries) merged.emplace(entry.key, std::move(entry));
  for (const auto& [key, write] : pending_) {
    if (write.erase) {
      merged.erase(key);
      continue;
    }
    merged[key] = StoredEntry{key, write.kind, WriteText(write.kind, write.integer, write.number, write.text), {}};
  }
  entries.clear();
  for (auto& [key, entry] : merged) entries.push_back(std::move(entry));
  return entries;
}

void SqliteSettingsStore::BeginTransaction() {
  if (depth_ > 0) {
    ++depth_;
    return;
  }
  BeforeWrite();
  ++depth_;
  doom_ = Doom::None;
  transactionWrites_.clear();
  transactionHoldsPending_ = false;
  if (!Run(Stmt(kBegin), "cannot start a transaction")) return;  // a failure dooms it
  if (!HasUnsavedWrites()) return;
  // The writes that failed before go first, so this save holds them too.
  transactionHoldsPending_ = true;
  if (clearAllPending_) {
    Write all;
    all.erase = all.all = true;
    Apply({}, all);
  }
  for (const auto& [key, write] : pending_)
    if (doom_ == Doom::None) Apply(key, write);
}

bool SqliteSettingsStore::Commit() {
  if (depth_ == 0) {
    LogError("cannot commit", "no transaction is open");
    return false;
  }
  if (--depth_ > 0) return doom_ == Doom::None;
  Doom doom = doom_;
  doom_ = Doom::None;
  transactionHoldsPending_ = false;
  auto writes = std::move(transactionWrites_);
  transactionWrites_.clear();
  if (doom == Doom::None && Run(Stmt(kCommit), "cannot commit")) {
    pending_.clear();
    clearAllPending_ = false;
    if (Durable(true, "cannot commit")) return true;
    for (auto& [key, write] : writes) Queue(key, write);
    return false;
  }
  // SQLite may already have rolled back after a failed write.
  if (!sqlite3_get_autocommit(db_)) Run(Stmt(kRollback), "cannot roll back");
  ForgetKnown();  // what the transaction wrote is gone
  if (doom == Doom::InnerRollback) {
    LogError("cannot commit", "an inner transaction was rolled back, so all of it was");
    return false;
  }
  // The save failed on the store: it is made again at the next one.
  if (file_)
    for (auto& [key, write] : writes) Queue(key, write);
  return false;
}

void SqliteSettingsStore::Rollback() {
  if (depth_ == 0) return;
  if (--depth_ > 0) {
    if (doom_ == Doom::None) doom_ = Doom::InnerRollback;
    return;
  }
  doom_ = Doom::None;
  transactionHoldsPending_ = false;
  transactionWrites_.clear();
  if (!sqlite3_get_autocommit(db_)) Run(Stmt(kRollback), "cannot roll back");
  ForgetKnown();
}

bool SqliteSettingsStore::Flush() {
  if (!HasUnsavedWrites()) return true;
  if (depth_ > 0) return false;
  BeginTransaction();
  return Commit();
}

}  // namespace engine
