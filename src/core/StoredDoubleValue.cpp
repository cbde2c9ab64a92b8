// A 64-bit float kept as text in the "N" number format (two decimals, group separators).
#include "core/StoredDoubleValue.h"

#include <cmath>
#include <sstream>

#include "engine/services/NumberFormat.h"
#include "engine/storage/SettingsStore.h"

namespace {

// Used for messages only. The stream's default six significant digits give 1.79769e+308 for the
// largest double, where std::to_string would write out 309 digits.
std::string Bound(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

// Finiteness is tested apart from the bounds because NaN compares false with both and would
// otherwise pass as in range.
double StoredDoubleValue::GetValue() {
  const engine::StoredEntry* entry = stored_value_detail::Entry(_key);
  if (!entry) return _defaultValue;
  double parsed = 0.0;
  if (entry->kind != engine::StoredKind::Text || !entry->oddKind.empty()) {
    stored_value_detail::Damaged(_key, *entry, "expected a text entry");
  } else if (entry->value.empty()) {
    return _defaultValue;
  } else if (!engine::ParseDouble(entry->value, parsed) || !std::isfinite(parsed) || parsed < min_ ||
             parsed > max_) {
    stored_value_detail::Damaged(_key, *entry,
                                 "'" + entry->value + "' is not a number from " + Bound(min_) + " to " + Bound(max_));
  } else {
    return parsed;
  }
  return _defaultValue;
}

// There is no comparison with the last value, so each call writes. After 2.718 the store holds
// 2.72, while _value stays 2.718 until the next Value().
void StoredDoubleValue::SetValue(double value) {
  _value = value;
  if (stored_value_detail::BeforeWrite(_key)) engine::Prefs().SetString(_key, engine::FormatNumber(value, "N"));
}

void StoredDoubleValue::Clear() {
  if (stored_value_detail::BeforeWrite(_key)) engine::Prefs().SetString(_key, engine::FormatNumber(_defaultValue, "N"));
}
