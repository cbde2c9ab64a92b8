/*
 * Switches the object's box collider by event name; other names, and calls made without a
 * collider, do nothing.
 */
#include "combat/WeaponController.h"

void WeaponController::OnStart() { bc = GetComponent<engine::BoxCollider>(); }

void WeaponController::EnableCollider() {
  if (bc) bc->SetEnabled(true);
}

void WeaponController::DisableCollider() {
  if (bc) bc->SetEnabled(false);
}

void WeaponController::OnAnimationEvent(const std::string& method) {
  if (method == "EnableCollider") EnableCollider();
  else if (method == "DisableCollider") DisableCollider();
}
