// Anything matched to a stored record by id.
#pragma once

#include <string>

class Identifiable {
 public:
  virtual ~Identifiable() = default;
  /// A scene object's id is its object name; empty text where there is no id.
  virtual std::string GetId() const = 0;
};
