// Spares the narrowphase of pairs whose shapes are provably too far apart to touch (internal header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btVector3.h>

namespace engine {

/// A pair of convex shapes with no contact point is skipped when a plane between them leaves more
/// room than its contact threshold: the library's test would add no point and drop none, so the
/// step comes out the same to the bit. The plane's normal is remembered per pair and re-found
/// (one distance query) only when it no longer separates them; any normal gives a true bound, so
/// a stale one costs a query, never a wrong answer.
class ApartPairs {
 public:
  /// Whether the pair may skip its test this step. `step` counts the world's steps.
  bool Skip(const btBroadphasePair& pair, std::uint64_t step);
  /// Forgets normals not used for a while (pairs that went away).
  void Prune(std::uint64_t step);

  bool enabled = true;
  std::uint64_t tested = 0;   // pairs that reached the narrowphase with an algorithm
  std::uint64_t skipped = 0;  // of those, proven apart

  /// Room between the two shapes along `normal` (unit, pointing from b towards a) at their
  /// current poses: a lower bound of their distance, negative when the plane does not separate.
  static btScalar Gap(const btCollisionObject& a, const btCollisionObject& b, const btVector3& normal);

 private:
  struct Entry {
    const void* a = nullptr;    // the pair's objects; null: a free slot
    const void* b = nullptr;
    btVector3 normal{0, 1, 0};  // from the pair's second object towards its first
    std::uint64_t used = 0;     // the last step it was looked at
    std::uint64_t retry = 0;    // no new query before this step (the shapes were too close)
    // The room last measured along `normal` and the poses it was measured at: while the objects
    // have moved less than that room since, the pair stays apart without measuring again.
    btScalar room = -1;         // negative: nothing measured to go by
    btTransform atA = btTransform::getIdentity(), atB = btTransform::getIdentity();
    btScalar reachA = 0, reachB = 0;  // how far the shapes reach from their objects' origins
    const void* shapeA = nullptr;
    const void* shapeB = nullptr;
  };
  /// The pair's entry, made when it has none. Open addressing: a pair's lookup every step is
  /// most of what a skipped test costs.
  Entry& Find(const void* a, const void* b);
  static std::size_t Hash(const void* a, const void* b);
  /// Remembers the room `room` measured along the entry's normal at the objects' current poses.
  static void Measured(Entry& e, const btCollisionObject& a, const btCollisionObject& b, btScalar room);
  /// At most how much nearer the two shapes can be now than when the room was measured.
  static btScalar Drift(const Entry& e, const btCollisionObject& a, const btCollisionObject& b);
  std::vector<Entry> slots_;  // a power of two long, at most half full
  std::size_t count_ = 0;
  btManifoldArray manifolds_;
};

}  // namespace engine
