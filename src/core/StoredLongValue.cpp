// A 64-bit integer kept as plain decimal text in the settings store.
#include "core/StoredLongValue.h"

#include <cctype>
#include <stdexcept>
#include <string_view>

#include "engine/services/NumberFormat.h"
#include "engine/storage/SettingsStore.h"

namespace {

// Sign and digits between optional white space: an integer that only failed by its size.
bool LooksLikeInteger(std::string_view text) {
  auto white = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && white(text.front())) text.remove_prefix(1);
  while (!text.empty() && white(text.back())) text.remove_suffix(1);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::int64_t StoredLongValue::GetValue() {
  std::string text = engine::Prefs().GetString(_key, "");
  if (text.empty()) return _defaultValue;
  std::int64_t parsed = 0;
  if (engine::ParseInt64(text, parsed)) return parsed;
  std::string what = "stored value '" + _key + "' is not a 64-bit integer: '" + text + "'";
  if (LooksLikeInteger(text)) throw std::out_of_range(what);
  throw std::invalid_argument(what);
}

void StoredLongValue::SetValue(std::int64_t value) {
  if (value == _value && !_unsaved) return;
  _value = value;
  _unsaved = !engine::Prefs().SetString(_key, engine::FormatInteger(value));
}

void StoredLongValue::Clear() { engine::Prefs().SetString(_key, engine::FormatInteger(_defaultValue)); }
