// A 64-bit integer kept as plain decimal text in the settings store.
#include "core/StoredLongValue.h"

#include "engine/services/NumberFormat.h"
#include "engine/storage/SettingsStore.h"

// An absent key and an empty text both give the default without a report. A wrong kind, an
// unparsable text or a number out of bounds is reported first and then falls through to the
// default at the end.
std::int64_t StoredLongValue::GetValue() {
  const engine::StoredEntry* entry = stored_value_detail::Entry(_key);
  if (!entry) return _defaultValue;
  std::int64_t parsed = 0;
  if (entry->kind != engine::StoredKind::Text || !entry->oddKind.empty()) {
    stored_value_detail::Damaged(_key, *entry, "expected a text entry");
  } else if (entry->value.empty()) {
    return _defaultValue;
  } else if (!engine::ParseInt64(entry->value, parsed) || parsed < min_ || parsed > max_) {
    stored_value_detail::Damaged(_key, *entry,
                                 "'" + entry->value + "' is not an integer from " + std::to_string(min_) + " to " +
                                     std::to_string(max_));
  } else {
    return parsed;
  }
  return _defaultValue;
}

void StoredLongValue::SetValue(std::int64_t value) {
  if (value == _value && !_unsaved) return;
  _value = value;
  // Short-circuiting keeps the old entry in place when its damaged text could not be kept. Either
  // failure sets _unsaved, which lets an equal value past the check above next time.
  _unsaved = !stored_value_detail::BeforeWrite(_key) || !engine::Prefs().SetString(_key, engine::FormatInteger(value));
}

void StoredLongValue::Clear() {
  if (stored_value_detail::BeforeWrite(_key)) engine::Prefs().SetString(_key, engine::FormatInteger(_defaultValue));
}
