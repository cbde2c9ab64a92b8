// The store factories, the transaction guard and the process-wide settings store.
#include "engine/storage/SettingsStore.h"

#include "engine/storage/SqliteSettingsStore.h"

namespace engine {
namespace {

SettingsStore* gPrefs = nullptr;
unsigned long long gGeneration = 0;

}  // namespace

std::string_view StoredKindName(StoredKind kind) {
  switch (kind) {
    case StoredKind::Int: return "int";
    case StoredKind::Float: return "float";
    case StoredKind::Text: return "text";
  }
  return "text";
}

// Compares against StoredKindName, so parsing and naming cannot drift apart. The match is exact,
// and `out` is untouched on failure.
bool ParseStoredKind(std::string_view text, StoredKind& out) {
  for (StoredKind kind : {StoredKind::Int, StoredKind::Float, StoredKind::Text}) {
    if (text == StoredKindName(kind)) {
      out = kind;
      return true;
    }
  }
  return false;
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& path) {
  return SqliteSettingsStore::OpenFile(path);
}

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory() {
  return SqliteSettingsStore::OpenMemory();
}

const StoredEntry* SettingsStore::Peek(std::string_view key) {
  // The copy lives in the store, so the next Peek overwrites what an earlier pointer refers to.
  peeked_ = Find(key);
  return peeked_ ? &*peeked_ : nullptr;
}

StoreTransaction::StoreTransaction(SettingsStore& store) : store_(store) {
  store_.BeginTransaction();
}

StoreTransaction::~StoreTransaction() {
  // Also runs when an exception leaves the scope, which undoes a half-written group.
  if (!done_) store_.Rollback();
}

bool StoreTransaction::Commit() {
  if (done_) return false;
  // Set before the store's commit, so the destructor does not roll back a second time after a
  // failed one.
  done_ = true;
  return store_.Commit();
}

SettingsStore& Prefs() {
  if (!gPrefs) throw std::logic_error("no settings store is set (SetPrefs was not called)");
  return *gPrefs;
}

void SetPrefs(SettingsStore* store) {
  gPrefs = store;
  // Counts even when the same pointer is set again, so cached values are dropped then too.
  ++gGeneration;
}

unsigned long long PrefsGeneration() { return gGeneration; }

}  // namespace engine
