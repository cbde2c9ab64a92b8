// A text kept as a text entry of the settings store.
#include "core/StoredStringValue.h"

#include "engine/storage/SettingsStore.h"

std::string StoredStringValue::GetValue() {
  hasLast_ = true;
  return engine::Prefs().GetString(_key, _defaultValue);
}

void StoredStringValue::SetValue(std::string value) {
  if (hasLast_ && value == _value && !_unsaved) return;
  hasLast_ = true;
  _value = value;
  _unsaved = !engine::Prefs().SetString(_key, value);
}

void StoredStringValue::Clear() { engine::Prefs().SetString(_key, _defaultValue); }
