// A 32-bit float kept as a float entry of the settings store.
#include "core/StoredFloatValue.h"

#include <cmath>
#include <limits>

#include "engine/storage/SettingsStore.h"

float StoredFloatValue::GetValue() { return engine::Prefs().GetFloat(_key, _defaultValue); }

void StoredFloatValue::SetValue(float value) {
  // A NaN distance compares false, so NaN is always written.
  if (std::fabs(value - _value) <= std::numeric_limits<float>::denorm_min() && !_unsaved) return;
  _value = value;
  _unsaved = !engine::Prefs().SetFloat(_key, value);
}

void StoredFloatValue::Clear() { engine::Prefs().SetFloat(_key, _defaultValue); }
