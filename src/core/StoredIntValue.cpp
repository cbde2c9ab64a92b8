// A 32-bit integer kept as an integer entry of the settings store.
#include "core/StoredIntValue.h"

#include "engine/services/NumberFormat.h"
#include "engine/storage/SettingsStore.h"

int StoredIntValue::GetValue() {
  const engine::StoredEntry* entry = stored_value_detail::Entry(_key);
  if (!entry) return _defaultValue;
  // Parsed in 64 bits so that a stored 3000000000 reaches the bounds check and is reported as
  // damage. The cast to int below loses nothing, since min_ and max_ are ints themselves.
  std::int64_t parsed = 0;
  if (entry->kind != engine::StoredKind::Int || !entry->oddKind.empty()) {
    stored_value_detail::Damaged(_key, *entry, "expected an integer entry");
  } else if (!engine::ParseInt64(entry->value, parsed) || parsed < min_ || parsed > max_) {
    stored_value_detail::Damaged(_key, *entry,
                                 "'" + entry->value + "' is not an integer from " + std::to_string(min_) + " to " +
                                     std::to_string(max_));
  } else {
    return static_cast<int>(parsed);
  }
  return _defaultValue;
}

void StoredIntValue::SetValue(int value) {
  if (value == _value && !_unsaved) return;
  _value = value;
  // The key is written only after its damaged text has been dealt with. If either step fails for
  // 7, _unsaved makes a second SetValue(7) go to the store although _value is already 7.
  _unsaved = !stored_value_detail::BeforeWrite(_key) || !engine::Prefs().SetInt(_key, value);
}

void StoredIntValue::Clear() {
  if (stored_value_detail::BeforeWrite(_key)) engine::Prefs().SetInt(_key, _defaultValue);
}
