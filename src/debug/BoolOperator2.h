// A state hook that holds a bool parameter at the negation of `status` while its state plays.
#pragma once

#include <string>

#include "engine/anim/AnimatorController.h"

class BoolOperator2 : public engine::StateBehaviour {
 public:
  std::string boolName;
  bool status = false;

  void OnStateEnter(engine::Animator& animator) override;
  void OnStateUpdate(engine::Animator& animator) override;
};
