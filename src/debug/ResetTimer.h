// A state hook that counts the time spent in its state into a float parameter, and resets it on exit.
#pragma once

#include <string>

#include "engine/anim/AnimatorController.h"

class ResetTimer : public engine::StateBehaviour {
 public:
  std::string timerName;  // the float parameter
  float time = 0.0f;

  void OnStateUpdate(engine::Animator& animator) override;
  void OnStateExit(engine::Animator& animator) override;
};
