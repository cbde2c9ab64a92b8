// The units' built-in animation machine: idle, walking and swimming poses and a looping attack
// swing that marks its hit window with "Attack" and "Swing".
#pragma once

#include <memory>

#include "engine/anim/AnimatorController.h"

class UnitClips {
 public:
  static constexpr float kAttackLength = 0.8f;  // seconds per swing
  static constexpr float kAttackAt = 0.3f;      // the blade starts to cut
  static constexpr float kSwingAt = 0.55f;      // the blade has passed
  /// One shared machine; every animator plays it with its own parameters.
  static std::shared_ptr<const engine::AnimatorController> Controller();
};
