// One typed value kept under a fixed key in the settings store; every read goes to the store.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace engine {
struct StoredEntry;
}

/// Reads of a stored value never throw: an entry of the wrong kind, a text that does not parse
/// or a number outside the value's bounds is damage, logged once as "Load KEY: ..." and kept
/// under KEY.unreadable at the next write; the default is used instead.
namespace stored_value_detail {
/// The key's entry, valid until the store is next used; null when the key is absent.
const engine::StoredEntry* Entry(const std::string& key);
/// Reports `problem` for `key` with the stored text.
void Damaged(const std::string& key, const engine::StoredEntry& entry, const std::string& problem);
/// Keeps a damaged text of `key` before it is written; false when that failed (the key must
/// then not be written, or the damaged text would be lost).
bool BeforeWrite(const std::string& key);
}  // namespace stored_value_detail

template <class E>
class StoredValue {
 public:
  StoredValue(std::string key, E defaultValue)
      : _key(std::move(key)), _defaultValue(std::move(defaultValue)) {}
  virtual ~StoredValue() = default;

  /// Reads the store (the default when nothing is stored) and remembers the result as the last value.
  E Value() {
    _value = GetValue();
    return _value;
  }
  /// Writes the store as the kind decides (most kinds skip a value equal to the last one).
  virtual void SetValue(E value) = 0;
  /// Writes the default value; the last value stays as it was.
  virtual void Clear() = 0;

  const std::string& Key() const { return _key; }
  const E& DefaultValue() const { return _defaultValue; }

 protected:
  /// The kind's read step.
  virtual E GetValue() = 0;

  const std::string _key;
  E _value{};  // last value read or written through this object; zero until then
  bool _unsaved = false;  // the last write failed: the next one goes to the store even if equal
  const E _defaultValue;
};
