// A 32-bit integer kept as an integer entry of the settings store.
#pragma once

#include "core/StoredValue.h"

class StoredIntValue : public StoredValue<int> {
 public:
  StoredIntValue(std::string key, int defaultValue) : StoredValue(std::move(key), defaultValue) {}

  /// Stores `value` unless it equals the last value read or written.
  void SetValue(int value) override;
  void Clear() override;

 protected:
  int GetValue() override;
};
