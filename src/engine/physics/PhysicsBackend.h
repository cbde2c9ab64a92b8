// The simulation behind PhysicsWorld, kept out of the program's own code: the physics library is
// loaded with the module that implements this (or linked into tests and tools), never at start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;
struct RaycastHit;

/// A collider registered before the simulation existed, with the serial it was given.
struct EarlyCollider {
  Collider* collider = nullptr;
  std::uint64_t serial = 0;
};

/// A body registered before the simulation existed, with its mass and velocities of that moment.
struct EarlyBody {
  Rigidbody* rigidbody = nullptr;
  float mass = 1.0f;
  glm::vec3 velocity{0.0f};
  glm::vec3 angularVelocity{0.0f};
};

/// One scene's simulation: PhysicsWorld's operations and the bodies' own. One virtual call each.
class PhysicsSimulation {
 public:
  virtual ~PhysicsSimulation() = default;

  /// Takes what registered before the simulation was made, in the order of the world's lists,
  /// as if each had been added to it then. `rolesChanged`: a body came or went meanwhile.
  virtual void Adopt(const std::vector<EarlyCollider>& colliders, const std::vector<EarlyBody>& bodies,
                     std::uint64_t nextSerial, bool rolesChanged) = 0;

  virtual void Step(float dt) = 0;
  virtual void AddCollider(Collider& collider) = 0;
  virtual void RemoveCollider(Collider& collider) = 0;
  virtual void ColliderChanged(Collider& collider) = 0;
  virtual void ColliderMoved(Collider& collider) = 0;
  virtual void AddBody(Rigidbody& body) = 0;
  virtual void RemoveBody(Rigidbody& body) = 0;
  virtual void BodyChanged(Rigidbody& body) = 0;
  virtual void PlacementChanged(Transform& transform) = 0;
  /// Hits nearest first; only the nearest unless `all`.
  virtual std::vector<RaycastHit> Cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       std::uint32_t layerMask, bool hitTriggers, bool all) = 0;
  virtual void SetGravity(const glm::vec3& gravity) = 0;
  virtual void SyncTransforms() = 0;
  virtual bool SyncPendingOn(std::uint32_t layerMask) = 0;
  virtual std::uint64_t StaticVersion() const = 0;
  virtual std::uint64_t StaticVersion(std::uint32_t layerMask) const = 0;
  virtual PhysicsWorld::PairTests PairTestCounts() const = 0;
  virtual void SetSkipApartPairs(bool skip) = 0;
  virtual void SetStillMovesLetSleep(bool let) = 0;
  virtual std::size_t TriggerContactCount() const = 0;

  // A registered body's simulated state (see Rigidbody).
  virtual glm::vec3 Velocity(const Rigidbody& body) const = 0;
  virtual void SetVelocity(Rigidbody& body, const glm::vec3& velocity) = 0;
  virtual glm::vec3 AngularVelocity(const Rigidbody& body) const = 0;
  virtual void SetAngularVelocity(Rigidbody& body, const glm::vec3& velocity) = 0;
  virtual void AddForce(Rigidbody& body, const glm::vec3& force, ForceMode mode) = 0;
  virtual void AddTorque(Rigidbody& body, const glm::vec3& torque, ForceMode mode) = 0;
  virtual glm::vec3 Position(const Rigidbody& body) const = 0;
  virtual glm::quat Rotation(const Rigidbody& body) const = 0;
  virtual void WakeUp(Rigidbody& body) = 0;
  virtual bool IsSleeping(const Rigidbody& body) const = 0;
};

class PhysicsBackend {
 public:
  /// The simulation of `world`, the physics world of `scene`.
  virtual std::unique_ptr<PhysicsSimulation> CreateSimulation(PhysicsWorld& world, Scene& scene) = 0;

 protected:
  ~PhysicsBackend() = default;
};

/// Raised whenever the interfaces above (or the records the backend reads) change; a module built
/// for another one is refused.
constexpr int kPhysicsBackendAbi = 1;

/// The backend linked into this program (tests, tools); it wins over any module.
void SetBuiltInPhysicsBackend(PhysicsBackend* backend);
PhysicsBackend* BuiltInPhysicsBackend();
/// How the backend is found when none is built in (the program loads its module); false with a reason.
using PhysicsBackendLoader = PhysicsBackend* (*)(std::string& error);
void SetPhysicsBackendLoader(PhysicsBackendLoader loader);
/// The backend, loaded on first use; nullptr with a reason.
PhysicsBackend* GetPhysicsBackend(std::string& error);

/// The engine's records a backend keeps and reads on the components it simulates (backend use).
struct PhysicsRecords {
  static PhysicsWorld*& World(Collider& c) { return c.world_; }
  static PhysicsWorld* World(const Collider& c) { return c.world_; }
  static ColliderProxy*& Proxy(Collider& c) { return c.proxy_; }
  static ColliderProxy* Proxy(const Collider& c) { return c.proxy_; }
  static PhysicsWorld*& World(Rigidbody& b) { return b.world_; }
  static PhysicsWorld* World(const Rigidbody& b) { return b.world_; }
  static BodyProxy*& Proxy(Rigidbody& b) { return b.proxy_; }
  static BodyProxy* Proxy(const Rigidbody& b) { return b.proxy_; }
  static std::optional<glm::vec3>& MovePosition(Rigidbody& b) { return b.movePosition_; }
  static std::optional<glm::quat>& MoveRotation(Rigidbody& b) { return b.moveRotation_; }
  static glm::vec3& PendingVelocity(Rigidbody& b) { return b.pendingVelocity_; }
  static glm::vec3& PendingAngularVelocity(Rigidbody& b) { return b.pendingAngularVelocity_; }
  static ColliderProxy*& Colliders(Transform& t) { return t.physicsColliders_; }
  static BodyProxy*& Body(Transform& t) { return t.physicsBody_; }
};

}  // namespace engine
