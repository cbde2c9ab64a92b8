// A 32-bit integer kept as an integer entry of the settings store.
#include "core/StoredIntValue.h"

#include "engine/storage/SettingsStore.h"

int StoredIntValue::GetValue() { return engine::Prefs().GetInt(_key, _defaultValue); }

void StoredIntValue::SetValue(int value) {
  if (value == _value && !_unsaved) return;
  _value = value;
  _unsaved = !engine::Prefs().SetInt(_key, value);
}

void StoredIntValue::Clear() { engine::Prefs().SetInt(_key, _defaultValue); }
