// A state hook that holds a bool parameter at the negation of `status` while its state plays.
#include "debug/BoolOperator2.h"

#include "engine/anim/Animator.h"

void BoolOperator2::OnStateEnter(engine::Animator& animator) { animator.SetBool(boolName, !status); }

void BoolOperator2::OnStateUpdate(engine::Animator& animator) { animator.SetBool(boolName, !status); }
