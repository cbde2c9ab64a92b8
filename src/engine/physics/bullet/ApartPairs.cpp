#include "engine/physics/bullet/ApartPairs.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace engine {
namespace {

// A pair too close for its normal waits this many steps before the next query: a body sliding
// along a wall just short of it would otherwise pay for the query and the test every step.
constexpr std::uint64_t kRetrySteps = 8;
constexpr std::uint64_t kPruneEvery = 256;
constexpr btScalar kDriftSlack = btScalar(1e-4);

}  // namespace

std::size_t ApartPairs::Hash(const void* a, const void* b) {
  const auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(a));
  const auto y = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(b));
  std::uint64_t h = x * 0x9E3779B97F4A7C15ull ^ (y + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

ApartPairs::Entry& ApartPairs::Find(const void* a, const void* b) {
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<Entry> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), Entry{});
    count_ = 0;
    for (const Entry& e : old)
      if (e.a) Find(e.a, e.b) = e;
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Hash(a, b) & mask;; i = (i + 1) & mask) {
    Entry& e = slots_[i];
    if (e.a == a && e.b == b) return e;
    if (!e.a) {
      e.a = a;
      e.b = b;
      ++count_;
      return e;
    }
  }
}

namespace {

/// How far any point of the shape lies from its object's origin.
btScalar Reach(const btCollisionShape& shape) {
  btVector3 centre;
  btScalar radius = 0;
  shape.getBoundingSphere(centre, radius);
  return centre.length() + radius;
}

/// How far a point `reach` from the origin can have moved from pose `was` to pose `now`.
btScalar Moved(const btTransform& was, const btTransform& now, btScalar reach) {
  const btMatrix3x3& p = was.getBasis();
  const btMatrix3x3& q = now.getBasis();
  btScalar turn = 0;  // the basis change's Frobenius norm bounds how far it moves a unit vector
  for (int r = 0; r < 3; ++r) turn += (q[r] - p[r]).length2();
  return (now.getOrigin() - was.getOrigin()).length() + btSqrt(turn) * reach;
}

}  // namespace

void ApartPairs::Measured(Entry& e, const btCollisionObject& a, const btCollisionObject& b, btScalar room) {
  e.room = room;
  e.atA = a.getWorldTransform();
  e.atB = b.getWorldTransform();
  e.shapeA = a.getCollisionShape();
  e.shapeB = b.getCollisionShape();
  e.reachA = Reach(*a.getCollisionShape());
  e.reachB = Reach(*b.getCollisionShape());
}

btScalar ApartPairs::Drift(const Entry& e, const btCollisionObject& a, const btCollisionObject& b) {
  return Moved(e.atA, a.getWorldTransform(), e.reachA) + Moved(e.atB, b.getWorldTransform(), e.reachB);
}

btScalar ApartPairs::Gap(const btCollisionObject& a, const btCollisionObject& b, const btVector3& normal) {
  const auto* shapeA = static_cast<const btConvexShape*>(a.getCollisionShape());
  const auto* shapeB = static_cast<const btConvexShape*>(b.getCollisionShape());
  const btTransform& ta = a.getWorldTransform();
  const btTransform& tb = b.getWorldTransform();
  // The supports include the margins: the shapes as the narrowphase sees them.
  const btVector3 nearestA = ta(shapeA->localGetSupportingVertex(-normal * ta.getBasis()));
  const btVector3 farthestB = tb(shapeB->localGetSupportingVertex(normal * tb.getBasis()));
  return normal.dot(nearestA) - normal.dot(farthestB);
}

bool ApartPairs::Skip(const btBroadphasePair& pair, std::uint64_t step) {
  if (!pair.m_algorithm) return false;  // its first test builds the algorithm and its manifold
  ++tested;
  if (!enabled) return false;
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // Compounds build and drop child tests as their parts' bounds meet: those must run as they come.
  if (!a->getCollisionShape()->isConvex() || !b->getCollisionShape()->isConvex()) return false;
  btManifoldArray& manifolds = manifolds_;
  manifolds.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds);
  if (manifolds.size() == 0) return false;
  // A point is added only nearer than the manifold's threshold; one that exists is kept or
  // dropped by the test, so only pairs without any may skip it.
  btScalar threshold = 0;
  for (int i = 0; i < manifolds.size(); ++i) {
    if (manifolds[i]->getNumContacts() > 0) return false;
    threshold = std::max(threshold, manifolds[i]->getContactBreakingThreshold());
  }
  // Rounding of the supports' coordinates, far above what single floats lose at these sizes.
  const btScalar reach = a->getWorldTransform().getOrigin().length() + b->getWorldTransform().getOrigin().length();
  const btScalar limit = threshold + btScalar(1e-3) + btScalar(1e-5) * reach;

  Entry& e = Find(a, b);
  const bool known = e.used != 0;
  // What was measured holds for the same shapes looked at without a break.
  if (e.room >= 0 && (e.used + 1 != step || e.shapeA != a->getCollisionShape() || e.shapeB != b->getCollisionShape()))
    e.room = -1;
  e.used = step;
  if (known) {
    // The room now is at least the room measured less how far the shapes moved since (with a
    // slack far above the rounding of either figure): then measuring it again would say the same.
    if (e.room >= 0 && e.room - Drift(e, *a, *b) > limit + kDriftSlack) {
      ++skipped;
      return true;
    }
    const btScalar room = Gap(*a, *b, e.normal);
    if (room > limit) {
      Measured(e, *a, *b, room);
      ++skipped;
      return true;
    }
    e.room = -1;
  }
  if (step < e.retry) return false;
  btVoronoiSimplexSolver simplex;
  btGjkPairDetector gjk(static_cast<const btConvexShape*>(a->getCollisionShape()),
                        static_cast<const btConvexShape*>(b->getCollisionShape()), &simplex, nullptr);
  btDiscreteCollisionDetectorInterface::ClosestPointInput input;
  input.m_transformA = a->getWorldTransform();
  input.m_transformB = b->getWorldTransform();
  btPointCollector closest;
  gjk.getClosestPoints(input, closest, nullptr);
  if (closest.m_hasResult && closest.m_distance > limit && closest.m_normalOnBInWorld.length2() > btScalar(1e-12)) {
    const btVector3 normal = closest.m_normalOnBInWorld.normalized();
    const btScalar room = Gap(*a, *b, normal);
    if (room > limit) {  // the query's distance is an estimate; the plane's room is a bound
      e.normal = normal;
      Measured(e, *a, *b, room);
      ++skipped;
      return true;
    }
  }
  e.retry = step + kRetrySteps;
  return false;
}

void ApartPairs::Prune(std::uint64_t step) {
  if (step % kPruneEvery != 0 || count_ == 0) return;
  std::vector<Entry> kept;
  for (const Entry& e : slots_)
    if (e.a && e.used + kPruneEvery >= step) kept.push_back(e);
  std::fill(slots_.begin(), slots_.end(), Entry{});
  count_ = 0;
  for (const Entry& e : kept) Find(e.a, e.b) = e;
}

}  // namespace engine
