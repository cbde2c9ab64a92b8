#include "engine/physics/Rigidbody.h"

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Proxies.h"
#include "engine/scene/Scene.h"

namespace engine {

void Rigidbody::SetMass(float mass) {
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

glm::vec3 Rigidbody::Velocity() const {
  return proxy_ ? bt::ToGlm(proxy_->body->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  if (!proxy_) {
    pendingVelocity_ = velocity;
    return;
  }
  if (kinematic_) return;
  proxy_->body->setLinearVelocity(bt::ToBt(velocity) * proxy_->body->getLinearFactor());
  proxy_->body->activate(true);
}

glm::vec3 Rigidbody::AngularVelocity() const {
  return proxy_ ? bt::ToGlm(proxy_->body->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
  if (!proxy_) {
    pendingAngularVelocity_ = velocity;
    return;
  }
  if (kinematic_ || freezeRotation_) return;
  proxy_->body->setAngularVelocity(bt::ToBt(velocity));
  proxy_->body->activate(true);
}

void Rigidbody::MovePosition(const glm::vec3& position) {
  if (!world_) {
    GetTransform().SetPosition(position);
    return;
  }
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
  // Mass and constraints must be current before the force is converted.
  if (proxy_->dirty) world_->SyncTransforms();
  btRigidBody& body = *proxy_->body;
  const btVector3 f = bt::ToBt(force);
  // A steady push must not keep a resting body awake: the step wakes it only when the push changes.
  switch (mode) {
    case ForceMode::Force:
      body.applyCentralForce(f);
      proxy_->push += f;
      return;
    case ForceMode::Acceleration:
      proxy_->linearAcceleration += f;
      proxy_->push += f * mass_;
      return;
    case ForceMode::Impulse: body.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor()); break;
  }
  body.activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!world_ || kinematic_) return;
  if (proxy_->dirty) world_->SyncTransforms();
  btRigidBody& body = *proxy_->body;
  const btVector3 t = bt::ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      body.applyTorque(t);
      proxy_->twist += t;
      return;
    case ForceMode::Acceleration:
      proxy_->angularAcceleration += t;
      proxy_->twist += t * mass_;
      return;
    case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor()); break;
  }
  body.activate(true);
}

glm::vec3 Rigidbody::Position() const {
  // Until the world has seen a code move, the transform is the newer truth.
  if (!proxy_ || proxy_->dirty || proxy_->version != GetTransform().Version()) return GetTransform().Position();
  const btTransform& w = proxy_->body->getWorldTransform();
  return bt::ToGlm(w.getOrigin() - w.getBasis() * proxy_->com);
}

glm::quat Rigidbody::Rotation() const {
  if (!proxy_ || proxy_->dirty || proxy_->version != GetTransform().Version()) return GetTransform().Rotation();
  return bt::ToGlm(proxy_->body->getWorldTransform().getRotation());
}

void Rigidbody::WakeUp() {
  if (proxy_ && !kinematic_) proxy_->body->activate(true);
}

bool Rigidbody::IsSleeping() const { return proxy_ && !kinematic_ && !proxy_->body->isActive(); }

void Rigidbody::OnActivated() { GetScene().Physics().AddBody(*this); }

void Rigidbody::OnDeactivated() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::SettingsChanged() {
  if (world_) world_->BodyChanged(*this);
}

}  // namespace engine
