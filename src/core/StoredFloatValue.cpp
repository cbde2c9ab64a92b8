// A 32-bit float kept as a float entry of the settings store.
#include "core/StoredFloatValue.h"

#include <cmath>
#include <limits>

#include "engine/storage/SettingsStore.h"

float StoredFloatValue::GetValue() {
  const engine::StoredEntry* entry = stored_value_detail::Entry(_key);
  if (!entry) return _defaultValue;
  if (entry->kind != engine::StoredKind::Float || !entry->oddKind.empty()) {
    stored_value_detail::Damaged(_key, *entry, "expected a float entry");
    return _defaultValue;
  }
  const float value = engine::Prefs().GetFloat(_key, _defaultValue);
  if (!std::isfinite(value)) {
    stored_value_detail::Damaged(_key, *entry, "'" + entry->value + "' is not a finite number");
    return _defaultValue;
  }
  return value;
}

void StoredFloatValue::SetValue(float value) {
  // A NaN distance compares false, so NaN is always written.
  if (std::fabs(value - _value) <= std::numeric_limits<float>::denorm_min() && !_unsaved) return;
  _value = value;
  _unsaved = !stored_value_detail::BeforeWrite(_key) || !engine::Prefs().SetFloat(_key, value);
}

void StoredFloatValue::Clear() {
  if (stored_value_detail::BeforeWrite(_key)) engine::Prefs().SetFloat(_key, _defaultValue);
}
