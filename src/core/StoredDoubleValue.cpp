// A 64-bit float kept as text in the "N" number format (two decimals, group separators).
#include "core/StoredDoubleValue.h"

#include <stdexcept>

#include "engine/services/NumberFormat.h"
#include "engine/storage/SettingsStore.h"

double StoredDoubleValue::GetValue() {
  std::string text = engine::Prefs().GetString(_key, "");
  if (text.empty()) return _defaultValue;
  double parsed = 0.0;
  if (engine::ParseDouble(text, parsed)) return parsed;
  // With every digit made 0 the magnitude is gone: if that parses, only the size failed.
  std::string zeroed = text;
  for (char& c : zeroed)
    if (c >= '1' && c <= '9') c = '0';
  std::string what = "stored value '" + _key + "' is not a number: '" + text + "'";
  if (engine::ParseDouble(zeroed, parsed)) throw std::out_of_range(what);
  throw std::invalid_argument(what);
}

void StoredDoubleValue::SetValue(double value) {
  _value = value;
  engine::Prefs().SetString(_key, engine::FormatNumber(value, "N"));
}

void StoredDoubleValue::Clear() { engine::Prefs().SetString(_key, engine::FormatNumber(_defaultValue, "N")); }
