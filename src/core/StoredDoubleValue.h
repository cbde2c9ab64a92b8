// A 64-bit float kept as text in the "N" number format (two decimals, group separators).
#pragma once

#include "core/StoredValue.h"

class StoredDoubleValue : public StoredValue<double> {
 public:
  StoredDoubleValue(std::string key, double defaultValue) : StoredValue(std::move(key), defaultValue) {}

  /// Always stores `value`, rounded to two decimals; a later read gives the rounded value.
  void SetValue(double value) override;
  void Clear() override;

 protected:
  /// Empty text reads as the default. Throws std::out_of_range for a number beyond the double
  /// range and std::invalid_argument for any other text that is not a number.
  double GetValue() override;
};
