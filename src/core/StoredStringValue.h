// A text kept as a text entry of the settings store.
#pragma once

#include "core/StoredValue.h"

class StoredStringValue : public StoredValue<std::string> {
 public:
  StoredStringValue(std::string key, std::string defaultValue)
      : StoredValue(std::move(key), std::move(defaultValue)) {}

  /// Stores `value` unless it equals the last text read or written. Before the first read or
  /// write there is no last text, so even an empty text is stored.
  void SetValue(std::string value) override;
  void Clear() override;

 protected:
  std::string GetValue() override;

 private:
  bool hasLast_ = false;  // _value holds a text that was read or written
};
