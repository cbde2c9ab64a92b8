// A 32-bit integer kept as an integer entry of the settings store.
#pragma once

#include <climits>

#include "core/StoredValue.h"

class StoredIntValue : public StoredValue<int> {
 public:
  /// A stored value outside [min, max] is damage and reads as the default.
  StoredIntValue(std::string key, int defaultValue, int min = INT_MIN, int max = INT_MAX)
      : StoredValue(std::move(key), defaultValue), min_(min), max_(max) {}

  /// Stores `value` unless it equals the last value read or written.
  void SetValue(int value) override;
  void Clear() override;

 protected:
  int GetValue() override;

 private:
  int min_, max_;
};
