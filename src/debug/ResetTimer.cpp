// A state hook that counts the time spent in its state into a float parameter.
#include "debug/ResetTimer.h"

#include "engine/anim/Animator.h"
#include "engine/time/Time.h"

void ResetTimer::OnStateUpdate(engine::Animator& animator) {
  time += engine::Time::DeltaTime();
  animator.SetFloat(timerName, time);
}

void ResetTimer::OnStateExit(engine::Animator& animator) {
  time = 0.0f;
  animator.SetFloat(timerName, 0.0f);
}
