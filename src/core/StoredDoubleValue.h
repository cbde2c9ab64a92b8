// A 64-bit float kept as text in the "N" number format (two decimals, group separators).
#pragma once

#include <limits>

#include "core/StoredValue.h"

class StoredDoubleValue : public StoredValue<double> {
 public:
  /// A stored value that is not finite or lies outside [min, max] is damage and reads as the default.
  StoredDoubleValue(std::string key, double defaultValue, double min = std::numeric_limits<double>::lowest(),
                    double max = std::numeric_limits<double>::max())
      : StoredValue(std::move(key), defaultValue), min_(min), max_(max) {}

  /// Always stores `value`, rounded to two decimals; a later read gives the rounded value.
  void SetValue(double value) override;
  void Clear() override;

 protected:
  /// Empty text reads as the default; text that is not a number within the bounds is damage
  /// (reported once) and reads as the default too.
  double GetValue() override;

 private:
  double min_, max_;
};
