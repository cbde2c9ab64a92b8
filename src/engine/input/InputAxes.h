// Merges the movement sources (pointer stick, keys, gamepad) into the two joystick axes.
#pragma once

#include <glm/vec2.hpp>

#include "engine/input/PointerJoystick.h"

namespace engine {

class InputAxes {
 public:
  enum Key { Up, Down, Left, Right, KeyCount };

  PointerJoystick pointer;
  /// Gamepad stick readings below this magnitude count as rest.
  float padDeadZone = 0.2f;

  void SetKey(Key key, bool down) { keys_[key] = down; }
  bool KeyDown(Key key) const { return keys_[key]; }
  /// Left stick, both axes in -1..1 with up positive.
  void SetPadStick(const glm::vec2& stick) { pad_ = stick; }
  void ReleaseAll();

  /// A held pointer wins, then the keys, then the gamepad; always within the unit circle.
  glm::vec2 Axes() const;

 private:
  bool keys_[KeyCount] = {};
  glm::vec2 pad_{0.0f};
};

}  // namespace engine
