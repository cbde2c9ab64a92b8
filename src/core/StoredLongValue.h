// A 64-bit integer kept as plain decimal text in the settings store.
#pragma once

#include <cstdint>

#include "core/StoredValue.h"

class StoredLongValue : public StoredValue<std::int64_t> {
 public:
  StoredLongValue(std::string key, std::int64_t defaultValue)
      : StoredValue(std::move(key), defaultValue) {}

  /// Stores the decimal text of `value` unless it equals the last value read or written.
  void SetValue(std::int64_t value) override;
  void Clear() override;

 protected:
  /// Empty text reads as the default. Throws std::out_of_range for digits beyond 64 bits and
  /// std::invalid_argument for any other text that is not an integer.
  std::int64_t GetValue() override;
};
