// A text kept as a text entry of the settings store.
#include "core/StoredStringValue.h"

#include "core/StoredDamage.h"
#include "engine/storage/SettingsStore.h"

std::string StoredStringValue::GetValue() {
  // Set even when the default is returned, because Value() then stores that result in _value as
  // the last text.
  hasLast_ = true;
  return StoredDamage::ReadText(_key, _defaultValue);
}

void StoredStringValue::SetValue(std::string value) {
  // Without hasLast_, the initially empty _value would make a first SetValue("") look like a
  // repeat.
  if (hasLast_ && value == _value && !_unsaved) return;
  hasLast_ = true;
  _value = value;
  _unsaved = !stored_value_detail::BeforeWrite(_key) || !engine::Prefs().SetString(_key, value);
}

void StoredStringValue::Clear() {
  if (stored_value_detail::BeforeWrite(_key)) engine::Prefs().SetString(_key, _defaultValue);
}
