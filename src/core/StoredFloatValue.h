// A 32-bit float kept as a float entry of the settings store.
#pragma once

#include "core/StoredValue.h"

class StoredFloatValue : public StoredValue<float> {
 public:
  StoredFloatValue(std::string key, float defaultValue) : StoredValue(std::move(key), defaultValue) {}

  /// Stores `value` unless it lies within the smallest positive float of the last value.
  void SetValue(float value) override;
  void Clear() override;

 protected:
  float GetValue() override;
};
