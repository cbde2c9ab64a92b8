// The settings store kept in one SQLite database file (or in memory), with cached statements.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/storage/SettingsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteSettingsStore : public SettingsStore {
 public:
  /// How long a write waits for another program's lock before it fails.
  static constexpr int kDefaultBusyTimeoutMs = 2000;

  /// Opens or creates the store at `path` (see SettingsStore::Open). Throws StoreError.
  static std::unique_ptr<SqliteSettingsStore> OpenFile(const std::string& path,
                                                       int busyTimeoutMs = kDefaultBusyTimeoutMs);
  /// As OpenFile, except that a store that does not exist yet is not made now but by the first
  /// write or commit: until then it is held in memory, and reads find it empty. Whatever a write or
  /// commit reports saved is on disk as with OpenFile; one that cannot make the file fails (logged)
  /// and waits for the next save. An existing file is opened and checked exactly as by OpenFile.
  static std::unique_ptr<SqliteSettingsStore> OpenFileMadeOnFirstWrite(const std::string& path,
                                                                       int busyTimeoutMs = kDefaultBusyTimeoutMs);
  /// Sets SQLite up as the first open would (touches no file); an open does it itself when needed.
  static void StartLibrary();
  /// A private, empty store in memory.
  static std::unique_ptr<SqliteSettingsStore> OpenMemory();

  ~SqliteSettingsStore() override;
  SqliteSettingsStore(const SqliteSettingsStore&) = delete;
  SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;

  bool SetInt(std::string_view key, int value) override;
  bool SetFloat(std::string_view key, float value) override;
  bool SetString(std::string_view key, std::string_view value) override;

  bool HasKey(std::string_view key) override;
  std::optional<StoredEntry> Find(std::string_view key) override;
  /// What is known of the key in memory, without a copy (read every frame by stored values).
  const StoredEntry* Peek(std::string_view key) override;
  /// True when the key is absent afterwards (also when it was never there).
  bool DeleteKey(std::string_view key) override;
  bool DeleteAll() override;
  std::vector<StoredEntry> List() override;

  /// How long a write waits for another program's lock before it fails, in wall time whatever
  /// signals arrive meanwhile (a short wait keeps play smooth, the quit's save takes the full one).
  void SetWriteWaitMs(int ms) { writeWaitMs_ = ms; }
  int WriteWaitMs() const { return writeWaitMs_; }

  /// Writes that failed wait here for the next save (the next outermost transaction, or Flush)
  /// instead of being tried again at once; reads see them meanwhile.
  bool HasUnsavedWrites() const { return clearAllPending_ || !pending_.empty(); }
  /// Writes the waiting writes in one transaction; false (logged) when they still fail.
  bool Flush();
  /// Reads every entry into memory when they come to at most `budgetBytes`, so later reads of
  /// any key (present or not) never query the file; with more, those read so far. Logs nothing
  /// (it may run on a thread of its own before the store is handed over); false when not every
  /// entry was read.
  bool ReadAhead(std::size_t budgetBytes);
  /// What the last failed write or commit said, "" when none failed.
  const std::string& LastError() const { return lastError_; }

  /// The clock error lines are rate-limited by (tests).
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  /// Caps the database at `pages` pages, so a write that would grow it fails as on a full disk
  /// (tests); false when SQLite refused the cap.
  bool LimitPages(int pages);

  /// An inner Rollback dooms the whole transaction: the outermost Commit then rolls back.
  void BeginTransaction() override;
  bool Commit() override;
  void Rollback() override;

 private:
  enum Statement { kSelect, kUpsert, kDelete, kDeleteAll, kList, kBegin, kCommit, kRollback,
                   kStatementCount };

  // One write: an upsert of a value of `kind`, or the removal of the key.
  struct Write {
    bool erase = false;
    bool all = false;  // with erase: every key
    StoredKind kind = StoredKind::Text;
    long long integer = 0;
    double number = 0.0;
    std::string text;
  };

  // Why the open transaction can no longer commit.
  enum class Doom { None, Failed, InnerRollback };

  SqliteSettingsStore(sqlite3* db, std::string path);
  /// OpenFile with the folder made and named already.
  static std::unique_ptr<SqliteSettingsStore> OpenFileIn(const std::string& path, const std::string& dir,
                                                         int busyTimeoutMs);
  /// Remembers which file the connection opened, to notice its removal or replacement later.
  void RecordFileIdentity();
  /// The file at the path is the one the connection has open.
  bool SameFile() const;
  /// Before a write outside a transaction: follows a file removed or replaced since the last one.
  void BeforeWrite();
  /// After a durable write: `ok` unless the file at the path is no longer the one written to
  /// and cannot be made so (logged as `what` failing).
  bool Durable(bool ok, const std::string& what);
  /// Makes the path hold the open data again: recreates a removed file from it, or takes up a
  /// file with entries put in its place. False with the cause in `error` when neither can be
  /// done; the data then lives on in memory and the next write tries again.
  bool Reattach(std::string& error);
  /// Closes the connection and its statements.
  void CloseConnection();
  /// Prepares the statements every start uses; throws StoreError when one cannot be.
  void PrepareStatements();
  /// The statement, prepared on first use; null when it cannot be (SQLite's message stands).
  sqlite3_stmt* Stmt(Statement which);
  /// Steps the select for `key`; the row (kind in `kind`, value in column 1) stays current until
  /// the caller resets the statement. Null when the key is absent or the read failed (logged).
  /// With `oddKind`, a row whose kind names no known kind is returned too (as Text), its kind's
  /// text in `oddKind`.
  sqlite3_stmt* SelectRow(std::string_view key, StoredKind& kind, std::string* oddKind = nullptr);
  /// The upsert with key and kind bound; the caller binds the value (parameter 3) and runs it.
  sqlite3_stmt* PrepareUpsert(std::string_view key, StoredKind kind);
  /// Steps a statement to its end and resets it; logs `what` and returns false on failure.
  bool Run(sqlite3_stmt* stmt, const std::string& what);
  /// Writes inside a transaction that is already lost fail silently (its cause was logged).
  bool WritesRefused() const { return depth_ > 0 && doom_ != Doom::None; }
  /// Error lines are limited to one per `what` a minute; the next one counts those left out.
  void LogError(const std::string& what, const char* cause);
  /// Runs one write; queues it for the next save when it fails (or while others wait).
  bool DoWrite(std::string_view key, const Write& write);
  /// Runs one write against the database as it is now.
  bool Apply(const std::string& key, const Write& write);
  /// Adds a write to the ones waiting for the next save.
  void Queue(const std::string& key, const Write& write);
  /// The waiting write for `key` reads see instead of the database; null when there is none.
  /// `absent` is set when the key reads as absent.
  const Write* PendingFor(std::string_view key, bool& absent) const;
  /// Keeps what `key` reads as after a write of it went through (or forgets it when it failed).
  void Remember(const std::string& key, const Write& write, bool applied);
  /// Waits for a lock until the write wait has passed on the clock; SQLite's busy callback.
  static int OnBusy(void* self, int count);

  sqlite3* db_ = nullptr;
  std::string path_;  // the file, also named in messages
  bool file_ = false;  // backed by the file at path_ (not a private in-memory store)
  bool detached_ = false;  // the file went away: db_ is an in-memory copy until it is back
  bool notYetMade_ = false;  // with detached_: the file was never made (OpenFileMadeOnFirstWrite)
  unsigned long long fileDevice_ = 0, fileInode_ = 0;  // of the file db_ opened
  int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
  std::array<sqlite3_stmt*, kStatementCount> statements_{};
  int depth_ = 0;  // nesting of BeginTransaction
  Doom doom_ = Doom::None;
  int writeWaitMs_ = kDefaultBusyTimeoutMs;
  std::chrono::steady_clock::time_point busyDeadline_{};
  // Failed writes waiting for the next save, by key; clearAllPending_: every key goes first.
  std::map<std::string, Write, std::less<>> pending_;
  bool clearAllPending_ = false;
  // The open transaction's writes, kept until its commit so a failed save is retried later.
  std::vector<std::pair<std::string, Write>> transactionWrites_;
  bool transactionHoldsPending_ = false;  // the waiting writes were applied inside it
  std::string lastError_;
  // What Find read or a write put, by key, so reading a value again never queries the database.
  // Only writes through this store change the file while it is open (the data directory is
  // locked), so the copy stays true; a rollback or a replaced file forgets it.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  std::unordered_map<std::string, std::optional<StoredEntry>, KeyHash, std::equal_to<>> known_;
  bool knownAll_ = false;  // known_ holds every entry: a key it lacks is absent
  // The table is exactly as this program makes it, so a lookup by key finds what known_ holds.
  bool plainSchema_ = false;
  void ForgetKnown() {
    known_.clear();
    knownAll_ = false;
  }
  bool readFailed_ = false;  // the last SelectRow failed rather than found no row
  struct Throttle {
    std::chrono::steady_clock::time_point last{};
    int leftOut = 0;
    bool logged = false;
  };
  std::map<std::string, Throttle> throttle_;
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace engine
