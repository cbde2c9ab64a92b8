/*
 * Matches a clip's method name exactly, including case, to one of three events and raises it only
 * if it is not empty.
 */
#include "player/UnitAnimatorEvents.h"

void UnitAnimatorEvents::Attack() {
  if (!OnAttack.Empty()) OnAttack.Raise();
}

void UnitAnimatorEvents::Swing() {
  if (!OnSwing.Empty()) OnSwing.Raise();
}

void UnitAnimatorEvents::Step() {
  if (!OnStep.Empty()) OnStep.Raise();
}

void UnitAnimatorEvents::OnAnimationEvent(const std::string& method) {
  if (method == "Attack") Attack();
  else if (method == "Swing") Swing();
  else if (method == "Step") Step();
}
