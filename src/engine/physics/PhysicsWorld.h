// The physics world of one scene: keeps the simulation in step with the scene's colliders and bodies.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

class Scene;
class Collider;
class Rigidbody;
class Transform;
struct RaycastHit;
class PhysicsSimulation;
struct EarlyCollider;
struct EarlyBody;

/// Owned by the scene; the collider and body components register themselves while active. The
/// simulation itself is made when first needed (a step, a query, a body's state): until then the
/// world only keeps the list of what registered, so a level builds while the physics module loads.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// One fixed step: sync code moves, simulate, write poses back, then deliver trigger enter/exit.
  void Step(float dt);

  /// A collider became active; it joins the world at the next sync.
  void AddCollider(Collider& collider);
  /// Drops the collider and forgets its trigger contacts (no exit is raised).
  void RemoveCollider(Collider& collider);
  /// Its shape or trigger flag changed.
  void ColliderChanged(Collider& collider);
  /// Its centre changed.
  void ColliderMoved(Collider& collider);

  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  /// Mass, kinematic flag, gravity, drag or constraints changed.
  void BodyChanged(Rigidbody& body);
  /// This placement (or its layer) changed: what follows it or lies below it is synced next time.
  /// Only such records are looked at, so a world of many still tiles costs nothing per step.
  void PlacementChanged(Transform& transform);

  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
               RaycastHit* hit, bool hitTriggers);
  std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                     std::uint32_t layerMask, bool hitTriggers);
  glm::vec3 Gravity() const;
  void SetGravity(const glm::vec3& gravity);
  /// Applies everything code changed since the last step (placements, shapes, new components).
  void SyncTransforms();
  /// Whether SyncTransforms has changes to apply to colliders on the layers of `layerMask` (or to
  /// everything): a query of those layers alone sees the same world without syncing when not.
  bool SyncPendingOn(std::uint32_t layerMask) const;

  /// Changes whenever a static solid collider comes, goes, moves, changes shape or layer (after
  /// SyncTransforms): a query of the still world made at the same value gives the same answer.
  std::uint64_t StaticVersion() const;
  /// The same for the static solid colliders on the layers of `layerMask` only; it also changes
  /// when a collider on them joins or leaves a body.
  std::uint64_t StaticVersion(std::uint32_t layerMask) const;

  /// Pair tests the narrowphase was due to run since the world began, and how many of them were
  /// skipped because the shapes were provably apart (benchmarks and tests).
  struct PairTests {
    std::uint64_t tested = 0;
    std::uint64_t skipped = 0;
  };
  PairTests PairTestCounts() const;
  /// On by default. Off runs every test: the steps come out the same either way (benchmarks, tests).
  void SetSkipApartPairs(bool skip);

  /// On by default: a body moved by code to where it already is (a unit standing still) may fall
  /// asleep, and such a move leaves it asleep. Off keeps every moved body awake (benchmarks).
  void SetStillMovesLetSleep(bool let);

  /// Collider pairs currently overlapping with at least one trigger (tests and tools).
  std::size_t TriggerContactCount() const;

  /// Whether the simulation has been made (tests and tools).
  bool Simulating() const { return sim_ != nullptr; }
  /// The simulation, made now if it was not yet (engine use).
  PhysicsSimulation& Simulation();

 private:
  void MakeSimulation();

  Scene& scene_;
  std::unique_ptr<PhysicsSimulation> sim_;
  // Until the simulation is made: what registered, in the order the simulation's lists would hold it.
  std::vector<EarlyCollider> earlyColliders_;
  std::vector<EarlyBody> earlyBodies_;
  std::uint64_t nextSerial_ = 1;
  bool rolesChanged_ = false;
  glm::vec3 gravity_;
  bool skipApartPairs_ = true;
  bool stillMovesLetSleep_ = true;
};

}  // namespace engine
