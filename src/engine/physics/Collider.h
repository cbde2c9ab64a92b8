// Base of the collider components: a shape on the physics layer of its object, solid or trigger.
#pragma once

#include <cstddef>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderProxy;

/// The shapes a collider can have (the simulation builds each from the collider's settings).
enum class ColliderKind { Box, Capsule, Sphere, Mesh };

/// Solid colliders under a Rigidbody move with it; others are static and follow their transform
/// when code moves it. Triggers never push anything; they report enter/exit after each step.
class Collider : public Component {
 public:
  bool IsTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);
  /// Offset of the shape in the object's local space (scaled with it).
  glm::vec3 Center() const { return center_; }
  void SetCenter(const glm::vec3& center);
  /// The Rigidbody on this object or the nearest ancestor, or nullptr.
  Rigidbody* AttachedRigidbody() const;

  virtual ColliderKind Kind() const = 0;
  /// Concave shapes (triangle meshes) only work on static or kinematic bodies.
  virtual bool IsConcave() const { return false; }

 protected:
  void OnActivated() final;
  void OnDeactivated() final;
  /// Subclasses call this when a shape parameter changes.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct PhysicsRecords;
  bool trigger_ = false;
  glm::vec3 center_{0.0f};
  PhysicsWorld* world_ = nullptr;    // set while registered
  ColliderProxy* proxy_ = nullptr;   // the world's record of this collider
  std::size_t earlySlot_ = 0;        // its place in the world's list before the simulation is made
};

}  // namespace engine
