// One factor for every size the interface draws: the display's dots per inch over 96, times the
// player's interface-scale setting. HUD panels multiply their point sizes (texts, icons, margins)
// by it; it is 1 where nothing set it (headless runs, tests).
#pragma once

namespace engine {

class InterfaceScale {
 public:
  static constexpr float kSmallest = 0.5f;
  static constexpr float kLargest = 4.0f;

  /// The factor in effect for this frame.
  static float Factor();
  /// Set by the display each frame; kept within kSmallest..kLargest (1 for a value that is not a number).
  static void SetFactor(float factor);
  /// DPI over 96 times `setting`, kept in range; a DPI the system cannot tell (0 or less) counts as 96.
  static float From(float dpi, float setting);
};

}  // namespace engine
