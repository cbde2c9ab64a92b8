// Key-value settings store: texts, 32-bit integers and 32-bit floats under keys, kept in SQLite.
// Every write is durable when the call returns, except inside a transaction, which is durable at
// its commit.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A store that cannot be opened or used; the message is one clear line for the user.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class StoredKind { Int, Float, Text };

/// "int", "float" or "text" — the kind column of the table.
std::string_view StoredKindName(StoredKind kind);
/// Parses "int" / "float" / "text"; false when the text is none of them.
bool ParseStoredKind(std::string_view text, StoredKind& out);

struct StoredEntry {
  std::string key;
  StoredKind kind = StoredKind::Text;
  std::string value;  // the value as text (integers in decimal, floats round-trip exact)
  std::string oddKind;  // Find: the kind column's text when it names no known kind (kind is then Text)
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  /// Opens or creates the database at `path`. Throws StoreError when the file is not a settings
  /// store, cannot be created or is read-only; the file is left unchanged then.
  static std::unique_ptr<SettingsStore> Open(const std::string& path);
  /// A private store that lives in memory (tests).
  static std::unique_ptr<SettingsStore> OpenInMemory();

  /// A value written with another kind reads as the default.
  virtual int GetInt(std::string_view key, int defaultValue = 0) = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) = 0;

  /// Writes replace the key's value and kind. A failed write logs one error line and returns false.
  virtual bool SetInt(std::string_view key, int value) = 0;
  virtual bool SetFloat(std::string_view key, float value) = 0;
  virtual bool SetString(std::string_view key, std::string_view value) = 0;

  virtual bool HasKey(std::string_view key) = 0;
  virtual std::optional<StoredEntry> Find(std::string_view key) = 0;
  /// As Find, without copying the entry: it stays valid until this store is next used. Null
  /// when the key is absent.
  virtual const StoredEntry* Peek(std::string_view key);
  virtual bool DeleteKey(std::string_view key) = 0;
  virtual bool DeleteAll() = 0;
  /// Every entry, ordered by key.
  virtual std::vector<StoredEntry> List() = 0;

  /// Transactions nest; only the outermost commit reaches the disk.
  virtual void BeginTransaction() = 0;
  /// Returns false (and logs) when the commit failed; the writes are then rolled back.
  virtual bool Commit() = 0;
  virtual void Rollback() = 0;

 private:
  std::optional<StoredEntry> peeked_;  // what Peek gave, when it had to copy
};

/// Groups writes into one transaction; rolls back unless Commit() was called.
class StoreTransaction {
 public:
  explicit StoreTransaction(SettingsStore& store);
  ~StoreTransaction();
  StoreTransaction(const StoreTransaction&) = delete;
  StoreTransaction& operator=(const StoreTransaction&) = delete;
  bool Commit();

 private:
  SettingsStore& store_;
  bool done_ = false;
};

/// The store the game's stored values and save records use. Set by the program (or a test)
/// before anything reads it.
SettingsStore& Prefs();
void SetPrefs(SettingsStore* store);
/// Changes with every SetPrefs: what was remembered about the previous store is void.
unsigned long long PrefsGeneration();

}  // namespace engine
