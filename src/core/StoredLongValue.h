// A 64-bit integer kept as plain decimal text in the settings store.
#pragma once

#include <cstdint>
#include <limits>

#include "core/StoredValue.h"

class StoredLongValue : public StoredValue<std::int64_t> {
 public:
  /// A stored value outside [min, max] is damage and reads as the default.
  StoredLongValue(std::string key, std::int64_t defaultValue,
                  std::int64_t min = std::numeric_limits<std::int64_t>::min(),
                  std::int64_t max = std::numeric_limits<std::int64_t>::max())
      : StoredValue(std::move(key), defaultValue), min_(min), max_(max) {}

  /// Stores the decimal text of `value` unless it equals the last value read or written.
  void SetValue(std::int64_t value) override;
  void Clear() override;

 protected:
  /// Empty text reads as the default; text that is not an integer within the bounds is damage
  /// (reported once) and reads as the default too.
  std::int64_t GetValue() override;

 private:
  std::int64_t min_, max_;
};
