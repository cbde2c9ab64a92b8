/*
 * Ties a collider to its scene's physics world: activation registers it, deactivation removes it,
 * and edits are passed on only while world_ is set.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"

namespace engine {

void Collider::SetTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
  if (center_ == center) return;
  center_ = center;
  // A new centre is reported as a move, not as the shape change that a trigger switch reports.
  if (world_) world_->ColliderMoved(*this);
}

Rigidbody* Collider::AttachedRigidbody() const { return Object().GetComponentInParent<Rigidbody>(); }

void Collider::OnActivated() { GetScene().Physics().AddCollider(*this); }

void Collider::OnDeactivated() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  if (world_) world_->ColliderChanged(*this);
}

}  // namespace engine
