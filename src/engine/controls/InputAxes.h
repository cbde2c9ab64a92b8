// Named input axes ("Horizontal", "Vertical", "Mouse ScrollWheel"): the input layer or code sets
// them, game code reads them.
#pragma once

#include <string>

namespace engine {

class InputAxes {
 public:
  /// The axis value, 0 for an axis never set.
  static float GetAxis(const std::string& name);
  static void SetAxis(const std::string& name, float value);
  /// Every axis back to 0.
  static void Reset();
};

}  // namespace engine
