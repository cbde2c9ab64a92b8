// A simulated body: the solid colliders on its object and descendants move as one with it.
#pragma once

#include <cstddef>
#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
struct BodyProxy;

enum class ForceMode {
  Force,           // mass × distance / s², continuous over the step
  Acceleration,    // distance / s², continuous, ignores mass
  Impulse,         // mass × distance / s, at once
  VelocityChange,  // distance / s, at once, ignores mass
};

/// Dynamic bodies write their pose to the transform after each step; setting the transform from
/// code teleports the body. Kinematic bodies move only by code.
class Rigidbody : public Component {
 public:
  float Mass() const { return mass_; }
  void SetMass(float mass);
  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);
  /// The world's gravity acts on this body.
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  /// Physics never turns the body (code still may).
  bool FreezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);

  /// World-space units per second.
  glm::vec3 Velocity() const;
  void SetVelocity(const glm::vec3& velocity);
  /// World-space radians per second.
  glm::vec3 AngularVelocity() const;
  void SetAngularVelocity(const glm::vec3& velocity);
  /// Velocity lost per second, as a fraction factor (0 keeps it all).
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  /// Moves the body to this world pose at the start of the next step (contacts then push it out).
  void MovePosition(const glm::vec3& position);
  void MoveRotation(const glm::quat& rotation);
  /// World-space force or torque; wakes the body. Ignored while kinematic or inactive.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

  /// The simulated pose (the transform's while not in a world).
  glm::vec3 Position() const;
  glm::quat Rotation() const;

  void WakeUp();
  bool IsSleeping() const;

 protected:
  void OnActivated() final;
  void OnDeactivated() final;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsRecords;
  void SettingsChanged();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  bool freezeRotation_ = false;
  std::optional<glm::vec3> movePosition_;  // applied and cleared by the next step
  std::optional<glm::quat> moveRotation_;
  glm::vec3 pendingVelocity_{0.0f};  // held while not in a world
  glm::vec3 pendingAngularVelocity_{0.0f};
  PhysicsWorld* world_ = nullptr;  // set while registered
  BodyProxy* proxy_ = nullptr;
  std::size_t earlySlot_ = 0;  // its place in the world's list before the simulation is made
};

}  // namespace engine
