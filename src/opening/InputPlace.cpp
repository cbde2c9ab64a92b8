// The spot where the character stands to deliver resources to a demander (a candidate tile or an
// NPC); the target and its up direction are asked anew each time, so a moving demander is followed.
#include "opening/InputPlace.h"

#include <utility>

void InputPlace::Init(Demanding* demandingValue, Vector3Supplier targetPosition, Vector3Supplier vectorUp) {
  demanding = demandingValue;
  targetPositionSupplier = std::move(targetPosition);
  vectorUpSupplier = std::move(vectorUp);
}

glm::vec3 InputPlace::TargetPosition() const {
  return targetPositionSupplier ? targetPositionSupplier() : GetTransform().Position();
}

glm::vec3 InputPlace::VectorUp() const { return vectorUpSupplier ? vectorUpSupplier() : GetTransform().Up(); }
