/*
 * Keeps a body's settings in the component and routes its motion to the physics world it is
 * registered with. Setters store the value and report it through SettingsChanged; the simulation
 * reads the fields back at a later sync. Between OnActivated and OnDeactivated, velocities and
 * forces go to the simulation; outside that span velocities wait in the pending fields and moves
 * go straight to the transform.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

namespace engine {

void Rigidbody::SetMass(float mass) {
  // An equal value stops here because BodyChanged queues a full rebuild, which also wakes a
  // dynamic body.
  if (mass_ == mass) return;
  mass_ = mass;
  SettingsChanged();
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  SettingsChanged();
}

void Rigidbody::SetUseGravity(bool use) {
  if (useGravity_ == use) return;
  useGravity_ = use;
  SettingsChanged();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  if (freezeRotation_ == freeze) return;
  freezeRotation_ = freeze;
  SettingsChanged();
}

void Rigidbody::SetDrag(float drag) {
  if (drag_ == drag) return;
  drag_ = drag;
  SettingsChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
  if (angularDrag_ == drag) return;
  angularDrag_ = drag;
  SettingsChanged();
}

// While registered the simulation holds the body's state (made on first need); otherwise the
// component keeps what it was given.
glm::vec3 Rigidbody::Velocity() const {
  return world_ ? world_->Simulation().Velocity(*this) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  if (!world_) {
    pendingVelocity_ = velocity;
    return;
  }
  // While registered, a kinematic body ignores this; a dynamic one is woken.
  world_->Simulation().SetVelocity(*this, velocity);
}

glm::vec3 Rigidbody::AngularVelocity() const {
  return world_ ? world_->Simulation().AngularVelocity(*this) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
  if (!world_) {
    pendingAngularVelocity_ = velocity;
    return;
  }
  world_->Simulation().SetAngularVelocity(*this, velocity);
}

void Rigidbody::MovePosition(const glm::vec3& position) {
  if (!world_) {
    GetTransform().SetPosition(position);
    return;
  }
  // Only recorded: the next step applies it after its sync, so a later call before then replaces
  // it.
  movePosition_ = position;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
  if (!world_) {
    GetTransform().SetRotation(rotation);
    return;
  }
  moveRotation_ = rotation;
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (!world_ || kinematic_) return;
  world_->Simulation().AddForce(*this, force, mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!world_ || kinematic_) return;
  world_->Simulation().AddTorque(*this, torque, mode);
}

// A body the simulation has not taken yet is where its transform is, awake.
glm::vec3 Rigidbody::Position() const {
  // The simulation sets and clears proxy_ together with world_, so testing proxy_ covers both and
  // a pose query does not make the simulation.
  return proxy_ ? world_->Simulation().Position(*this) : GetTransform().Position();
}

glm::quat Rigidbody::Rotation() const {
  return proxy_ ? world_->Simulation().Rotation(*this) : GetTransform().Rotation();
}

void Rigidbody::WakeUp() {
  if (world_ && !kinematic_) world_->Simulation().WakeUp(*this);
}

bool Rigidbody::IsSleeping() const { return proxy_ && world_->Simulation().IsSleeping(*this); }

void Rigidbody::OnActivated() { GetScene().Physics().AddBody(*this); }

void Rigidbody::OnDeactivated() {
  // Once simulated, removal copies the live velocities into the pending fields, and reactivation
  // starts from them.
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::SettingsChanged() {
  // Several changes before one sync cost a single rebuild.
  if (world_) world_->BodyChanged(*this);
}

}  // namespace engine
