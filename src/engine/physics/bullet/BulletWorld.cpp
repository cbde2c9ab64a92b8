// The physics world: mirrors colliders and bodies into the simulation, steps it, reports triggers.
#include "engine/physics/bullet/Backend.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/bullet/ApartPairs.h"
#include "engine/physics/bullet/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/bullet/Proxies.h"
#include "engine/physics/bullet/Shapes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Longer rays lose too much precision in single floats; the whole world is far smaller.
constexpr float kMaxRayLength = 1.0e5f;

ColliderProxy* AsCollider(const btCollisionObject* o) {
  return o->getUserIndex() == static_cast<int>(ProxyKind::Collider) ? static_cast<ColliderProxy*>(o->getUserPointer())
                                                                    : nullptr;
}

BodyProxy* AsBody(const btCollisionObject* o) {
  return o->getUserIndex() == static_cast<int>(ProxyKind::Body) ? static_cast<BodyProxy*>(o->getUserPointer()) : nullptr;
}

const void* OwnerOf(const btCollisionObject* o) {
  if (ColliderProxy* c = AsCollider(o)) return c->owner;
  return AsBody(o);
}

int ValidLayer(int layer) { return (layer >= 0 && layer < Layers::kCount) ? layer : 0; }
int Group(int layer) { return static_cast<int>(1u << ValidLayer(layer)); }
int Mask(int layer) { return static_cast<int>(Layers::CollisionMask(ValidLayer(layer))); }

/// Static geometry never meets static geometry; parts of one owner never meet each other; triggers
/// never meet solids on layers hidden from them.
class PairFilter : public btOverlapFilterCallback {
 public:
  std::uint32_t hiddenFromTriggers = 0;  // group bits of those layers

  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (hiddenFromTriggers) {
      const auto hidden = [&](const btCollisionObject* trigger, const btCollisionObject* solid, const btBroadphaseProxy* p) {
        return !trigger->hasContactResponse() && solid->hasContactResponse() &&
               (static_cast<std::uint32_t>(p->m_collisionFilterGroup) & hiddenFromTriggers);
      };
      if (hidden(a, b, p1) || hidden(b, a, p0)) return false;
    }
    const auto fixedSolid = [](const btCollisionObject* o) {
      return o->hasContactResponse() && o->isStaticOrKinematicObject();
    };
    if (fixedSolid(a) && fixedSolid(b)) return false;
    const void* owner = OwnerOf(a);
    return !owner || owner != OwnerOf(b);
  }
};

/// World pose of a collider's shape: its object's pose with the scaled centre offset.
btTransform ColliderPose(const Collider& c, const glm::vec3& scale) {
  const Transform& t = c.GetTransform();
  const glm::quat q = t.Rotation();
  return bt::Pose(t.Position() + q * (c.Center() * scale), q);
}

/// The part of a body a hit belongs to, given the compound child index the library reported.
ColliderProxy* PartAt(const BodyProxy& b, int index) {
  if (b.children.empty()) return nullptr;
  if (b.children.size() == 1) return b.children[0];
  if (index >= 0 && static_cast<std::size_t>(index) < b.children.size() && !b.children[index]->collider->IsConcave())
    return b.children[static_cast<std::size_t>(index)];
  // A mesh child reports its triangle instead of its child index.
  for (ColliderProxy* p : b.children)
    if (p->collider->IsConcave()) return p;
  return b.children[0];
}

struct Contact {
  Ref<Collider> a, b;
};

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

}  // namespace

/// Skips pairs of a trigger with a static collider or another trigger while neither has moved
/// since their contact was last found: the contact stands as it was (a zone over many tiles would
/// otherwise test them all every step). Skips pairs proven apart (see ApartPairs).
struct RestingPairDispatcher : btCollisionDispatcher {
  explicit RestingPairDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    setNearCallback(&Near);
  }
  const std::uint64_t* step = nullptr;
  ApartPairs apart;

  /// Triggers sleep (see Rebuild) yet meet what they overlap as if awake.
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (a->hasContactResponse() && b->hasContactResponse()) return btCollisionDispatcher::needsCollision(a, b);
    return a->checkCollideWith(b) && b->checkCollideWith(a);
  }

  static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto& self = static_cast<RestingPairDispatcher&>(dispatcher);
    if (pair.m_algorithm && self.step) {
      const ColliderProxy* a = AsCollider(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
      const ColliderProxy* b = AsCollider(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
      const auto fixed = [](const ColliderProxy* p) {
        return p && (p->role == ColliderRole::Trigger || p->role == ColliderRole::Static);
      };
      if (fixed(a) && fixed(b) && a->movedStep < *self.step && b->movedStep < *self.step) return;
      const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
      const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
      if (dispatcher.needsCollision(o0, o1) && self.apart.Skip(pair, *self.step)) return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  }
};

// Bullet's pools are touched in full when made (the library zeroes every block it allocates and
// threads a free list through the pool): the default 4,096 contact manifolds and pair algorithms
// (4.5 MB) cost 3 ms of every start. Past its pool the dispatcher takes blocks from the heap,
// touched only as contacts come, with the same results; the demo level holds at most 36
// manifolds and 48 pair algorithms at once, a large generated planet fewer.
namespace {
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 16;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
  return info;
}

class BulletWorld final : public PhysicsSimulation {
 public:
  PhysicsWorld& self;
  Scene& scene;
  btDefaultCollisionConfiguration config{PoolSizes()};
  RestingPairDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btGhostPairCallback ghostCallback;
  PairFilter filter;
  std::vector<std::unique_ptr<ColliderProxy>> colliders;
  std::vector<std::unique_ptr<BodyProxy>> bodies;
  // Trigger contacts of the last step, by key (sorted); `found` is reused to gather the next.
  std::vector<std::pair<PairKey, Contact>> contacts, found;
  std::vector<char> wasAwake;
  btManifoldArray triggerManifolds;
  // The records to sync next (code moved or changed them); everything else stayed as it was
  // synced. Each placement lists the records that follow it (see Watch).
  std::vector<ColliderProxy*> queuedColliders;
  // The layers of the queued colliders (now and when last filtered), so asking whether a few
  // layers wait for a sync costs nothing however many colliders wait; bit 32 stands for a layer
  // out of range (every query's concern).
  std::uint64_t queuedLayers = 0;
  static std::uint64_t LayerBit(int layer) {
    return (layer >= 0 && layer < Layers::kCount) ? (std::uint64_t{1} << layer) : (std::uint64_t{1} << 32);
  }
  void NoteQueuedLayers(const ColliderProxy& p) {
    queuedLayers |= LayerBit(p.collider->Object().Layer()) | LayerBit(p.layer);
  }
  // A collider that left the queue may have been the last of its layers: the layers are gathered
  // again when next asked, not at every removal (closing many tiles at once would be quadratic).
  bool queuedLayersStale = false;
  std::uint64_t QueuedLayers() {
    if (queuedLayersStale) {
      queuedLayersStale = false;
      queuedLayers = 0;
      for (const ColliderProxy* q : queuedColliders) NoteQueuedLayers(*q);
    }
    return queuedLayers;
  }
  std::vector<BodyProxy*> queuedBodies;
  std::vector<Transform*> walk;
  std::vector<ColliderProxy*> triggers;  // colliders whose role is Trigger, with an object
  bool syncAll = false;
  std::uint64_t staticVersion = 0;
  // The same per layer, so a query of a few layers sees only its own still world change.
  std::uint64_t layerVersions[Layers::kCount] = {};
  void LayerChanged(int layer) {
    for (int l = 0; l < Layers::kCount; ++l)
      if (layer < 0 || layer >= Layers::kCount || l == layer) ++layerVersions[l];
  }
  void StaticChanged(int layer) {
    ++staticVersion;
    LayerChanged(layer);
  }
  std::uint64_t stepIndex = 1;  // the step the next Step call makes
  std::size_t addedSinceBalance = 0;  // collision objects added since the tree was last rebuilt
  std::uint64_t nextSerial = 1;
  std::uint64_t matrixVersion = 0;
  bool rolesChanged = false;  // a body came or went: colliders may change owner
  bool aabbsStale = false;    // bodies moved by the last step
  bool stillMovesLetSleep = true;
  glm::vec3 gravity = Physics::kDefaultGravity;

  BulletWorld(PhysicsWorld& owner, Scene& s) : self(owner), scene(s) {
    dispatcher.step = &stepIndex;
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(bt::ToBt(gravity));
    world.setForceUpdateAllAabbs(false);  // static objects are updated when code moves them
    matrixVersion = Layers::MatrixVersion();
    filter.hiddenFromTriggers = Layers::HiddenFromTriggers();
  }

  ~BulletWorld() override {
    for (auto& p : colliders)
      if (p->object) world.removeCollisionObject(p->object.get());
    for (auto& b : bodies)
      if (b->inWorld) world.removeRigidBody(b->body.get());
  }

  // ---- ownership ------------------------------------------------------------------------------

  struct Desired {
    ColliderRole role;
    BodyProxy* body;
    const void* owner;
  };

  /// Stands for a placement's chain of parents: while it and the world's bodies stay, so does
  /// what a collider is (a move need not look for its body again).
  static std::uint64_t Lineage(const Transform& t) {
    std::uint64_t h = 1469598103934665603ull;
    for (const Transform* p = &t; p; p = p->Parent()) h = (h ^ reinterpret_cast<std::uintptr_t>(p)) * 1099511628211ull;
    return h;
  }

  Desired Want(const ColliderProxy& p) const {
    Collider& c = *p.collider;
    BodyProxy* body = nullptr;
    if (Rigidbody* rb = c.AttachedRigidbody(); rb && PhysicsRecords::World(*rb) == &self) body = PhysicsRecords::Proxy(*rb);
    const void* owner = body ? static_cast<const void*>(body) : static_cast<const void*>(&c.Object());
    if (c.IsTrigger()) return {ColliderRole::Trigger, nullptr, owner};
    if (body) return {ColliderRole::Part, body, owner};
    return {ColliderRole::Static, nullptr, owner};
  }

  /// A body of one part placed at its centre of mass collides as that part's own shape: the
  /// same contacts without a compound's pass over its children for every pair.
  static btCollisionShape* ShapeFor(const BodyProxy& b) {
    if (b.children.size() != 1 || b.compound->getNumChildShapes() != 1) return b.compound.get();
    const btTransform& local = b.compound->getChildTransform(0);
    const bool identity = local.getOrigin() == btVector3(0, 0, 0) && local.getBasis() == btMatrix3x3::getIdentity();
    return identity ? b.compound->getChildShape(0) : b.compound.get();
  }

  /// Puts the body's shape in line with its compound; a body in the world is re-added (its
  /// pairs' algorithms depend on the shape's kind).
  void ChooseShape(BodyProxy& b) {
    btCollisionShape* shape = ShapeFor(b);
    if (b.body->getCollisionShape() == shape) return;
    const bool wasIn = b.inWorld;
    RemoveBodyFromWorld(b);
    b.body->setCollisionShape(shape);
    if (wasIn) AddBodyToWorld(b);
  }

  void RemoveChild(BodyProxy& b, ColliderProxy& p) {
    if (p.part < 0) return;
    // The part's shape goes: the body must not keep colliding as it until its rebuild.
    if (b.body->getCollisionShape() != b.compound.get()) {
      RemoveBodyFromWorld(b);
      b.body->setCollisionShape(b.compound.get());
    }
    const auto index = static_cast<std::size_t>(p.part);
    b.compound->removeChildShapeByIndex(p.part);  // swaps the last child into the hole
    ColliderProxy* last = b.children.back();
    b.children[index] = last;
    last->part = p.part;
    b.children.pop_back();
    b.compound->recalculateLocalAabb();
    p.part = -1;
  }

  /// Wakes the sleeping bodies whose bounds touch this object's: what they rest on moved or went.
  void WakeAround(btCollisionObject& object) {
    struct Waker : btBroadphaseAabbCallback {
      bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (AsBody(o) && !o->isStaticOrKinematicObject()) o->activate(true);
        return true;
      }
    } waker;
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    const btVector3 slack(0.05f, 0.05f, 0.05f);
    world.getBroadphase()->aabbTest(lo - slack, hi + slack, waker);
  }

  /// Takes a collider out of the simulation, keeping its registration.
  void Detach(ColliderProxy& p) {
    if (p.trigger) {
      triggers.erase(std::remove(triggers.begin(), triggers.end(), &p), triggers.end());
      p.trigger = false;
    }
    if (p.object) {
      if (p.role == ColliderRole::Static) {
        WakeAround(*p.object);
        StaticChanged(p.layer);
      }
      world.removeCollisionObject(p.object.get());
      p.object.reset();
    }
    if (p.body) {
      LayerChanged(p.collider->Object().Layer());
      BodyProxy& b = *p.body;
      RemoveChild(b, p);
      b.parts.erase(std::remove(b.parts.begin(), b.parts.end(), &p), b.parts.end());
      b.dirty = true;
      Queue(b);
      p.body = nullptr;
    }
    p.shape.reset();
    p.role = ColliderRole::None;
  }

  void AddObject(ColliderProxy& p) {
    p.layer = p.collider->Object().Layer();
    world.addCollisionObject(p.object.get(), Group(p.layer), Mask(p.layer));
    ++addedSinceBalance;
  }

  /// After many objects came one by one (a planet built), the broadphase trees are rebuilt
  /// balanced: rays and pair searches then visit a few boxes instead of long chains.
  void BalanceIfGrown() {
    if (addedSinceBalance < 256 || addedSinceBalance * 4 < colliders.size()) return;
    addedSinceBalance = 0;
    broadphase.optimize();
  }

  void Rebuild(ColliderProxy& p) {
    Detach(p);
    const Desired want = Want(p);
    Collider& c = *p.collider;
    p.role = want.role;
    p.owner = want.owner;
    p.lineage = Lineage(c.GetTransform());
    p.dirty = false;
    p.shapeScale = c.GetTransform().LossyScale();
    if (want.role == ColliderRole::Part) {
      // The body builds part shapes: a mesh on a dynamic body needs its convex stand-in.
      p.body = want.body;
      LayerChanged(c.Object().Layer());
      want.body->parts.push_back(&p);
      want.body->dirty = true;
      Queue(*want.body);
      return;
    }
    p.shape = CreateShape(c, p.shapeScale);
    p.hull = false;
    if (!p.shape || !p.shape->shape) return;
    std::unique_ptr<btCollisionObject> object;
    if (want.role == ColliderRole::Trigger) {
      object = std::make_unique<btPairCachingGhostObject>();
      object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      // Never simulated: asleep, the world does not refresh its bounds every step (the sync does
      // when it moves); the dispatcher still looks at its pairs as an awake object's.
      object->forceActivationState(ISLAND_SLEEPING);
    } else {
      object = std::make_unique<btCollisionObject>();
      object->forceActivationState(ISLAND_SLEEPING);  // never simulated; its AABB is updated on moves
    }
    object->setCollisionShape(p.shape->shape.get());
    object->setUserIndex(static_cast<int>(ProxyKind::Collider));
    object->setUserPointer(&p);
    object->setWorldTransform(ColliderPose(c, p.shapeScale));
    p.object = std::move(object);
    p.movedStep = stepIndex;
    AddObject(p);
    if (want.role == ColliderRole::Static) {
      WakeAround(*p.object);
      StaticChanged(p.layer);
    }
    if (want.role == ColliderRole::Trigger) {
      triggers.push_back(&p);
      p.trigger = true;
    }
  }

  // ---- bodies ---------------------------------------------------------------------------------

  static btTransform ObjectPose(const Rigidbody& rb) {
    const Transform& t = rb.GetTransform();
    return bt::Pose(t.Position(), t.Rotation());
  }

  static btTransform BodyPose(const BodyProxy& b, const btTransform& object) {
    return btTransform(object.getRotation(), object.getOrigin() + object.getBasis() * b.com);
  }

  static btTransform ObjectFromBody(const BodyProxy& b) {
    const btTransform& w = b.body->getWorldTransform();
    return btTransform(w.getRotation(), w.getOrigin() - w.getBasis() * b.com);
  }

  /// A part's pose in its body's frame, before the centre-of-mass shift.
  static btTransform PartLocal(const BodyProxy& b, const ColliderProxy& p) {
    const Collider& c = *p.collider;
    const glm::vec3 offset = c.Center() * p.shapeScale;
    if (&c.Object() == &b.rigidbody->Object()) return btTransform(btQuaternion::getIdentity(), bt::ToBt(offset));
    const Transform& bodyT = b.rigidbody->GetTransform();
    const Transform& ct = c.GetTransform();
    const glm::quat inv = glm::inverse(bodyT.Rotation());
    const glm::quat q = ct.Rotation();
    return bt::Pose(inv * (ct.Position() + q * offset - bodyT.Position()), inv * q);
  }

  void AddBodyToWorld(BodyProxy& b) {
    b.layer = b.rigidbody->Object().Layer();
    // A kinematic body without a shape can touch nothing and nothing pushes it: the simulation
    // would only work out its velocity every step. It joins when it gets a shape or falls free.
    if (b.rigidbody->IsKinematic() && b.children.empty()) return;
    world.addRigidBody(b.body.get(), Group(b.layer), Mask(b.layer));
    if (b.rigidbody->IsKinematic()) b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
  }

  void RemoveBodyFromWorld(BodyProxy& b) {
    if (!b.inWorld) return;
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
  }

  void RebuildBody(BodyProxy& b) {
    Rigidbody& rb = *b.rigidbody;
    RemoveBodyFromWorld(b);
    const bool kinematic = rb.IsKinematic();

    b.children.clear();
    std::vector<btTransform> locals;
    for (ColliderProxy* p : b.parts) {
      p->part = -1;
      const bool concave = p->collider->IsConcave();
      auto* mesh = concave ? dynamic_cast<MeshCollider*>(p->collider) : nullptr;
      const bool wantHull = concave && !kinematic && mesh;
      if (!p->shape || p->hull != wantHull) {
        p->shape = wantHull ? CreateHullShape(*mesh, p->shapeScale) : CreateShape(*p->collider, p->shapeScale);
        p->hull = wantHull;
      }
      if (!p->shape || !p->shape->shape) continue;
      if (concave && !kinematic && !wantHull) continue;  // concave shapes cannot move freely
      locals.push_back(PartLocal(b, *p));
      b.children.push_back(p);
    }

    // Centre of mass: the parts' bounds centres weighted by their bound volumes.
    btVector3 com(0, 0, 0);
    if (!kinematic && !b.children.empty()) {
      btScalar total = 0;
      for (std::size_t i = 0; i < b.children.size(); ++i) {
        btVector3 lo, hi;
        b.children[i]->shape->shape->getAabb(locals[i], lo, hi);
        const btVector3 size = hi - lo;
        const btScalar volume = std::max<btScalar>(size.x() * size.y() * size.z(), 1e-9f);
        com += (lo + hi) * 0.5f * volume;
        total += volume;
      }
      com /= total;
    }
    b.com = com;

    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    for (std::size_t i = 0; i < b.children.size(); ++i) {
      btTransform local = locals[i];
      local.setOrigin(local.getOrigin() - com);
      compound->addChildShape(local, b.children[i]->shape->shape.get());
      b.children[i]->part = static_cast<int>(i);
    }
    btRigidBody& body = *b.body;
    b.compound = std::move(compound);
    body.setCollisionShape(ShapeFor(b));

    const btScalar mass = kinematic ? 0.0f : std::max(rb.Mass(), 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic && !b.children.empty()) b.compound->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    int bodyFlags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    if (!rb.UseGravity()) bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(bodyFlags);
    if (!rb.UseGravity()) body.setGravity(btVector3(0, 0, 0));
    body.setAngularFactor(rb.FreezeRotation() ? 0.0f : 1.0f);
    if (rb.FreezeRotation()) body.setAngularVelocity(btVector3(0, 0, 0));
    body.setDamping(std::clamp(rb.Drag(), 0.0f, 1.0f), std::clamp(rb.AngularDrag(), 0.0f, 1.0f));
    body.updateInertiaTensor();

    const btTransform pose = BodyPose(b, ObjectPose(rb));
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (kinematic) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
      body.forceActivationState(ACTIVE_TAG);
      body.activate(true);
    }
    AddBodyToWorld(b);
    b.dirty = false;
    b.posesDirty = false;
    b.version = rb.GetTransform().Version();
  }

  void Teleport(BodyProxy& b) {
    const btTransform pose = BodyPose(b, ObjectPose(*b.rigidbody));
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    if (!b.rigidbody->IsKinematic()) b.body->activate(true);
    if (b.inWorld) world.updateSingleAabb(b.body.get());
  }

  void UpdateChildPoses(BodyProxy& b) {
    b.posesDirty = false;
    bool changed = false;
    for (std::size_t i = 0; i < b.children.size(); ++i) {
      btTransform local = PartLocal(b, *b.children[i]);
      local.setOrigin(local.getOrigin() - b.com);
      const btTransform& old = b.compound->getChildTransform(static_cast<int>(i));
      if ((old.getOrigin() - local.getOrigin()).length2() < 1e-12f &&
          std::abs(std::abs(old.getRotation().dot(local.getRotation())) - 1.0f) < 1e-7f)
        continue;
      b.compound->updateChildTransform(static_cast<int>(i), local, false);
      changed = true;
    }
    if (changed) {
      b.compound->recalculateLocalAabb();
      ChooseShape(b);
      if (b.inWorld) world.updateSingleAabb(b.body.get());
      // A part moved within a sleeping body may now press into what it rests on.
      if (!b.rigidbody->IsKinematic()) b.body->activate(true);
    }
  }

  // ---- sync -----------------------------------------------------------------------------------

  void SyncCollider(ColliderProxy& p, bool recheck) {
    const Transform& t = p.collider->GetTransform();
    const unsigned version = t.Version();
    const bool moved = version != p.version || p.poseDirty;
    if (!p.dirty && (moved || recheck)) {
      const std::uint64_t lineage = recheck ? 0 : Lineage(t);
      if (recheck || lineage != p.lineage) {
        const Desired want = Want(p);
        if (want.role != p.role || want.body != p.body || want.owner != p.owner) p.dirty = true;
        p.lineage = recheck ? Lineage(t) : lineage;
      }
      if (!p.dirty && moved && t.LossyScale() != p.shapeScale) p.dirty = true;
    }
    if (p.dirty) {
      Rebuild(p);
    } else if (p.object) {
      const bool fixed = p.role == ColliderRole::Static;
      if (p.collider->Object().Layer() != p.layer) {
        const int was = p.layer;
        world.removeCollisionObject(p.object.get());
        AddObject(p);
        if (fixed) {
          StaticChanged(was), StaticChanged(p.layer);
          WakeAround(*p.object);  // what rests on it may no longer meet it, or meet it now
        }
      }
      if (moved) {
        if (fixed) StaticChanged(p.layer);
        p.movedStep = stepIndex;
        if (fixed) WakeAround(*p.object);
        p.object->setWorldTransform(ColliderPose(*p.collider, p.shapeScale));
        world.updateSingleAabb(p.object.get());
        if (fixed) WakeAround(*p.object);
      }
    } else if (p.body && moved) {
      p.body->posesDirty = true;
      Queue(*p.body);
    }
    p.version = version;
    p.poseDirty = false;
  }

  void SyncBody(BodyProxy& b) {
    if (b.dirty) {
      RebuildBody(b);
      return;
    }
    Rigidbody& rb = *b.rigidbody;
    if (rb.Object().Layer() != b.layer) {
      RemoveBodyFromWorld(b);
      AddBodyToWorld(b);
      // On its new layer it may no longer meet what it rests on (or now meet something).
      if (!rb.IsKinematic()) b.body->activate(true);
    }
    const unsigned version = rb.GetTransform().Version();
    if (version != b.version) {
      Teleport(b);
      b.version = version;
    }
    if (b.posesDirty) UpdateChildPoses(b);
  }

  void Queue(ColliderProxy& p) {
    NoteQueuedLayers(p);  // also when queued already: its layer may have changed since
    if (p.queued) return;
    p.queued = true;
    p.queueSlot = queuedColliders.size();
    queuedColliders.push_back(&p);
  }

  void Queue(BodyProxy& b) {
    if (b.queued) return;
    b.queued = true;
    queuedBodies.push_back(&b);
  }

  static void Watch(ColliderProxy& p) {
    Transform& t = p.collider->GetTransform();
    p.nextWatching = PhysicsRecords::Colliders(t);
    PhysicsRecords::Colliders(t) = &p;
    t.AddPhysicsWatch(1);
  }

  void Unwatch(ColliderProxy& p) {
    Transform& t = p.collider->GetTransform();
    for (ColliderProxy** link = &PhysicsRecords::Colliders(t); *link; link = &(*link)->nextWatching)
      if (*link == &p) {
        *link = p.nextWatching;
        break;
      }
    p.nextWatching = nullptr;
    t.AddPhysicsWatch(-1);
    if (p.queued) {
      // The queue's order does not matter: a sync takes it in the order of the full list.
      ColliderProxy* last = queuedColliders.back();
      queuedColliders[p.queueSlot] = last;
      last->queueSlot = p.queueSlot;
      queuedColliders.pop_back();
      p.queued = false;
      queuedLayersStale = true;
    }
  }

  static void Watch(BodyProxy& b) {
    Transform& t = b.rigidbody->GetTransform();
    PhysicsRecords::Body(t) = &b;
    t.AddPhysicsWatch(1);
  }

  void Unwatch(BodyProxy& b) {
    Transform& t = b.rigidbody->GetTransform();
    if (PhysicsRecords::Body(t) == &b) PhysicsRecords::Body(t) = nullptr;
    t.AddPhysicsWatch(-1);
    if (b.queued) std::erase(queuedBodies, &b);
  }

  /// Queues what follows `root` or a placement below it.
  void PlacementChanged(Transform& root) override {
    walk.clear();
    walk.push_back(&root);
    while (!walk.empty()) {
      Transform* t = walk.back();
      walk.pop_back();
      for (ColliderProxy* p = PhysicsRecords::Colliders(*t); p; p = p->nextWatching) Queue(*p);
      if (BodyProxy* b = PhysicsRecords::Body(*t)) Queue(*b);
      for (Transform* child : t->Children())
        if (child->PhysicsWatchesBelow() > 0) walk.push_back(child);
    }
  }

  void Sync() {
    if (Layers::MatrixVersion() != matrixVersion) {
      matrixVersion = Layers::MatrixVersion();
      filter.hiddenFromTriggers = Layers::HiddenFromTriggers();
      for (auto& p : colliders) p->layer = -1;  // refilter everything
      for (auto& b : bodies) b->layer = -1;
      syncAll = true;
    }
    const bool recheck = rolesChanged;
    rolesChanged = false;
    if (recheck || syncAll) {
      syncAll = false;
      for (ColliderProxy* p : queuedColliders) p->queued = false;
      queuedColliders.clear();
      queuedLayers = 0;
      queuedLayersStale = false;
      for (std::size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i], recheck);
      for (BodyProxy* b : queuedBodies) b->queued = false;
      queuedBodies.clear();
      for (auto& b : bodies) SyncBody(*b);
      BalanceIfGrown();
      return;
    }
    if (queuedColliders.empty() && queuedBodies.empty()) return;
    // In the order of the full lists, so the simulation gets its objects in the same order.
    std::vector<ColliderProxy*> due;
    due.swap(queuedColliders);
    queuedLayers = 0;
    queuedLayersStale = false;
    std::sort(due.begin(), due.end(), [](const ColliderProxy* a, const ColliderProxy* b) { return a->slot < b->slot; });
    for (ColliderProxy* p : due) p->queued = false;
    for (ColliderProxy* p : due) SyncCollider(*p, false);
    std::vector<BodyProxy*> dueBodies;
    dueBodies.swap(queuedBodies);
    std::sort(dueBodies.begin(), dueBodies.end(), [](const BodyProxy* a, const BodyProxy* b) { return a->slot < b->slot; });
    for (BodyProxy* b : dueBodies) b->queued = false;
    for (BodyProxy* b : dueBodies) SyncBody(*b);
    BalanceIfGrown();
  }

  // ---- stepping -------------------------------------------------------------------------------

  /// Whether a move to `p`, `q` leaves a body at `current` where it is, to rounding.
  static bool InPlace(const btTransform& current, const btVector3& p, const btQuaternion& q) {
    const btVector3& at = current.getOrigin();
    return (p - at).length2() <= btScalar(1e-12) * (btScalar(1) + at.length2()) &&
           std::abs(q.dot(current.getRotation())) >= btScalar(1) - btScalar(1e-7);
  }

  void ApplyMoves(float dt) {
    for (auto& bp : bodies) {
      BodyProxy& b = *bp;
      Rigidbody& rb = *b.rigidbody;
      btRigidBody& body = *b.body;
      if (PhysicsRecords::MovePosition(rb) || PhysicsRecords::MoveRotation(rb)) {
        const btTransform current = ObjectFromBody(b);
        const btQuaternion q = PhysicsRecords::MoveRotation(rb) ? bt::ToBt(glm::normalize(*PhysicsRecords::MoveRotation(rb))) : current.getRotation();
        const btVector3 p = PhysicsRecords::MovePosition(rb) ? bt::ToBt(*PhysicsRecords::MovePosition(rb)) : current.getOrigin();
        PhysicsRecords::MovePosition(rb).reset();
        PhysicsRecords::MoveRotation(rb).reset();
        // A move to where the body already is (a unit standing still) neither keeps it awake nor
        // wakes it: at rest it may sleep like any other body.
        const bool inPlace = stillMovesLetSleep && !rb.IsKinematic() && InPlace(current, p, q);
        if (!inPlace || body.isActive()) {
          const btTransform next = BodyPose(b, btTransform(q, p));
          body.setWorldTransform(next);
          // A kinematic body keeps its previous pose so the step derives the velocity that pushes others.
          if (!rb.IsKinematic()) {
            body.setInterpolationWorldTransform(next);
            if (!inPlace) body.activate(true);
          }
          if (b.inWorld) world.updateSingleAabb(&body);
          b.moved = true;
        }
      }
      const auto differs = [](const btVector3& now, const btVector3& last) {
        return (now - last).length() > 1e-5f + 1e-4f * last.length();
      };
      if (!rb.IsKinematic() && (differs(b.push, b.lastPush) || differs(b.twist, b.lastTwist))) body.activate(true);
      b.lastPush = b.push;
      b.lastTwist = b.twist;
      b.push.setZero();
      b.twist.setZero();
      if (!rb.IsKinematic() && body.isActive() && (!b.linearAcceleration.isZero() || !b.angularAcceleration.isZero())) {
        body.setLinearVelocity(body.getLinearVelocity() + b.linearAcceleration * body.getLinearFactor() * dt);
        body.setAngularVelocity(body.getAngularVelocity() + b.angularAcceleration * body.getAngularFactor() * dt);
      }
      b.linearAcceleration.setZero();
      b.angularAcceleration.setZero();
    }
  }

  void WriteBack(const std::vector<char>& wasAwake) {
    std::vector<BodyProxy*> written;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      BodyProxy& b = *bodies[i];
      const bool dynamic = !b.rigidbody->IsKinematic();
      if (!b.moved && !(dynamic && (wasAwake[i] || b.body->isActive()))) continue;
      const btTransform pose = ObjectFromBody(b);
      b.rigidbody->GetTransform().SetPositionAndRotation(bt::ToGlm(pose.getOrigin()), bt::ToGlm(pose.getRotation()));
      written.push_back(&b);
    }
    for (BodyProxy* b : written) {
      b->version = b->rigidbody->GetTransform().Version();
      b->moved = false;
      // Parts on the body's own object ride in its frame: the written pose moved none of them.
      for (ColliderProxy* p : b->children)
        if (&p->collider->Object() == &b->rigidbody->Object() && !p->poseDirty) p->version = b->version;
    }
  }

  ColliderProxy* Resolve(const btCollisionObject* o, int index) const {
    if (ColliderProxy* c = AsCollider(o)) return c;
    if (BodyProxy* b = AsBody(o)) return PartAt(*b, index);
    return nullptr;
  }

  /// Fills `found` with this step's trigger contacts, sorted by key, each once (the first seen).
  void FindTriggerContacts() {
    found.clear();
    btManifoldArray& manifolds = triggerManifolds;
    for (ColliderProxy* pp : triggers) {
      ColliderProxy& p = *pp;
      if (p.role != ColliderRole::Trigger || !p.object) continue;
      auto* ghost = static_cast<btPairCachingGhostObject*>(p.object.get());
      btBroadphasePairArray& pairs = ghost->getOverlappingPairCache()->getOverlappingPairArray();
      for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair* pair = world.getPairCache()->findPair(pairs[i].m_pProxy0, pairs[i].m_pProxy1);
        if (!pair || !pair->m_algorithm) continue;
        manifolds.resize(0);
        pair->m_algorithm->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m) {
          const btPersistentManifold* manifold = manifolds[m];
          const bool ghostFirst = manifold->getBody0() == ghost;
          const btCollisionObject* other = ghostFirst ? manifold->getBody1() : manifold->getBody0();
          for (int j = 0; j < manifold->getNumContacts(); ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            if (point.getDistance() >= 0) continue;
            ColliderProxy* q = Resolve(other, ghostFirst ? point.m_index1 : point.m_index0);
            const int otherLayer = q ? ValidLayer(q->collider->Object().Layer()) : 0;
            if (q && q != &p && Layers::Collides(ValidLayer(p.collider->Object().Layer()), otherLayer) &&
                (q->role == ColliderRole::Trigger || Layers::SeenByTriggers(otherLayer))) {
              const bool pFirst = p.serial < q->serial;
              const ColliderProxy& lo = pFirst ? p : *q;
              const ColliderProxy& hi = pFirst ? *q : p;
              found.emplace_back(PairKey{lo.serial, hi.serial}, Contact{lo.ref, hi.ref});
            }
            break;
          }
        }
      }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    found.erase(std::unique(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                found.end());
  }

  bool Registered(const Collider* c) const { return c && PhysicsRecords::World(*c) == &self; }

  void Deliver(bool enter, const Ref<Collider>& self_, const Ref<Collider>& other_) {
    Collider* target = self_.Get();
    Collider* other = other_.Get();
    // A collider disabled or destroyed by an earlier handler has forgotten its contacts.
    if (!Registered(target) || !Registered(other)) return;
    if (enter)
      scene.SendTriggerEnter(target->Object(), *other);
    else
      scene.SendTriggerExit(target->Object(), *other);
  }

  void Step(float dt) override {
    Sync();
    ApplyMoves(dt);
    wasAwake.resize(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) wasAwake[i] = bodies[i]->body->isActive();
    world.stepSimulation(dt, 0, dt);
    dispatcher.apart.Prune(stepIndex);
    ++stepIndex;
    aabbsStale = true;
    WriteBack(wasAwake);

    FindTriggerContacts();
    struct Event {
      bool enter;
      Contact pair;
    };
    // Both lists are sorted by key: the contacts that began, then those that ended, each in key order.
    std::vector<Event> events;
    const auto before = [](const auto& x, const auto& y) { return x.first < y.first; };
    for (const auto& entry : found)
      if (!std::binary_search(contacts.begin(), contacts.end(), entry, before)) events.push_back({true, entry.second});
    for (const auto& entry : contacts)
      if (!std::binary_search(found.begin(), found.end(), entry, before)) events.push_back({false, entry.second});
    contacts.swap(found);
    for (const Event& e : events) {
      Deliver(e.enter, e.pair.a, e.pair.b);
      Deliver(e.enter, e.pair.b, e.pair.a);
    }
  }

  // ---- queries --------------------------------------------------------------------------------

  struct Hit {
    Collider* collider;
    btScalar fraction;
    btVector3 normal;
  };

  class RayCallback : public btCollisionWorld::RayResultCallback {
   public:
    RayCallback(std::uint32_t mask, bool triggers, bool all) : mask_(mask), triggers_(triggers), all_(all) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (const ColliderProxy* p = AsCollider(o)) return Accepts(*p);
      return AsBody(o) != nullptr;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      const btCollisionObject* o = r.m_collisionObject;
      ColliderProxy* p = AsCollider(o);
      if (!p) {
        const BodyProxy* b = AsBody(o);
        if (!b) return m_closestHitFraction;
        // Compound children report their index as the triangle of a "part -1".
        int index = -1;
        if (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1) index = r.m_localShapeInfo->m_triangleIndex;
        p = PartAt(*b, index);
      }
      if (!p || !Accepts(*p)) return m_closestHitFraction;
      btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      if (normal.length2() > 0) normal.normalize();
      auto it = std::find_if(hits.begin(), hits.end(), [&](const Hit& h) { return h.collider == p->collider; });
      if (it == hits.end())
        hits.push_back({p->collider, r.m_hitFraction, normal});
      else if (r.m_hitFraction < it->fraction)
        *it = {p->collider, r.m_hitFraction, normal};
      m_collisionObject = o;
      if (!all_) m_closestHitFraction = r.m_hitFraction;
      return m_closestHitFraction;
    }

    std::vector<Hit> hits;

   private:
    bool Accepts(const ColliderProxy& p) const {
      const int layer = p.collider->Object().Layer();
      if (layer < 0 || layer >= Layers::kCount || !(mask_ & (1u << layer))) return false;
      return triggers_ || !p.collider->IsTrigger();
    }

    std::uint32_t mask_;
    bool triggers_;
    bool all_;
  };

  std::vector<RaycastHit> Cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                               std::uint32_t mask, bool triggers, bool all) override {
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(length)) return {};
    Sync();
    if (aabbsStale) {
      world.updateAabbs();
      aabbsStale = false;
    }
    const glm::vec3 dir = direction / length;
    const float reach = std::min(maxDistance, kMaxRayLength);
    const btVector3 from = bt::ToBt(origin);
    const btVector3 to = bt::ToBt(origin + dir * reach);
    RayCallback callback(mask, triggers, all);
    world.rayTest(from, to, callback);
    std::vector<RaycastHit> out;
    for (const Hit& h : callback.hits) {
      RaycastHit hit;
      hit.distance = h.fraction * reach;
      hit.point = origin + dir * hit.distance;
      hit.normal = bt::ToGlm(h.normal);
      hit.collider = h.collider;
      out.push_back(hit);
    }
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    if (!all && out.size() > 1) out.resize(1);
    return out;
  }

  // ---- registration ---------------------------------------------------------------------------

  ColliderProxy& NewCollider(Collider& collider, std::uint64_t serial) {
    auto proxy = std::make_unique<ColliderProxy>();
    proxy->collider = &collider;
    proxy->ref = &collider;
    proxy->serial = serial;
    proxy->slot = colliders.size();
    PhysicsRecords::World(collider) = &self;
    PhysicsRecords::Proxy(collider) = proxy.get();
    Watch(*proxy);
    Queue(*proxy);
    colliders.push_back(std::move(proxy));
    return *colliders.back();
  }

  void NewBody(Rigidbody& rb, float mass, const glm::vec3& velocity, const glm::vec3& angularVelocity) {
    auto proxy = std::make_unique<BodyProxy>();
    proxy->rigidbody = &rb;
    proxy->slot = bodies.size();
    proxy->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(mass, 1e-4f), nullptr, proxy->compound.get());
    proxy->body = std::make_unique<btRigidBody>(info);
    proxy->body->setUserIndex(static_cast<int>(ProxyKind::Body));
    proxy->body->setUserPointer(proxy.get());
    proxy->body->setLinearVelocity(bt::ToBt(velocity));
    proxy->body->setAngularVelocity(bt::ToBt(angularVelocity));
    PhysicsRecords::World(rb) = &self;
    PhysicsRecords::Proxy(rb) = proxy.get();
    Watch(*proxy);
    Queue(*proxy);
    bodies.push_back(std::move(proxy));
  }

  void Adopt(const std::vector<EarlyCollider>& early, const std::vector<EarlyBody>& earlyBodies,
             std::uint64_t serial, bool bodiesCameOrWent) override {
    colliders.reserve(early.size());
    for (const EarlyCollider& c : early) NewCollider(*c.collider, c.serial);
    for (const EarlyBody& b : earlyBodies) NewBody(*b.rigidbody, b.mass, b.velocity, b.angularVelocity);
    nextSerial = serial;
    rolesChanged = rolesChanged || bodiesCameOrWent;
  }

  void AddCollider(Collider& collider) override {
    if (PhysicsRecords::World(collider)) return;
    NewCollider(collider, nextSerial++);
  }

  void RemoveCollider(Collider& collider) override {
    if (PhysicsRecords::World(collider) != &self || !PhysicsRecords::Proxy(collider)) return;
    ColliderProxy* p = PhysicsRecords::Proxy(collider);
    Detach(*p);
    Unwatch(*p);
    std::erase_if(contacts, [p](const auto& entry) {
      return entry.first.first == p->serial || entry.first.second == p->serial;
    });
    auto& list = colliders;
    const std::size_t slot = p->slot;
    if (slot != list.size() - 1) {
      std::swap(list[slot], list.back());
      list[slot]->slot = slot;
    }
    list.pop_back();
    PhysicsRecords::World(collider) = nullptr;
    PhysicsRecords::Proxy(collider) = nullptr;
  }

  void ColliderChanged(Collider& collider) override {
    ColliderProxy* p = PhysicsRecords::Proxy(collider);
    if (PhysicsRecords::World(collider) != &self || !p) return;
    p->dirty = true;
    Queue(*p);
  }

  void ColliderMoved(Collider& collider) override {
    ColliderProxy* pp = PhysicsRecords::Proxy(collider);
    if (PhysicsRecords::World(collider) != &self || !pp) return;
    ColliderProxy& p = *pp;
    if (p.body) {
      p.body->posesDirty = true;
      Queue(*p.body);
    }
    p.poseDirty = true;
    Queue(p);
  }

  void AddBody(Rigidbody& rb) override {
    if (PhysicsRecords::World(rb)) return;
    NewBody(rb, rb.Mass(), PhysicsRecords::PendingVelocity(rb), PhysicsRecords::PendingAngularVelocity(rb));
    rolesChanged = true;
  }

  void RemoveBody(Rigidbody& rb) override {
    BodyProxy* b = PhysicsRecords::Proxy(rb);
    if (PhysicsRecords::World(rb) != &self || !b) return;
    RemoveBodyFromWorld(*b);
    Unwatch(*b);
    PhysicsRecords::PendingVelocity(rb) = bt::ToGlm(b->body->getLinearVelocity());
    PhysicsRecords::PendingAngularVelocity(rb) = bt::ToGlm(b->body->getAngularVelocity());
    for (ColliderProxy* p : b->parts) {
      p->part = -1;
      p->body = nullptr;
      p->shape.reset();
      p->role = ColliderRole::None;
      p->dirty = true;
      Queue(*p);
    }
    auto& list = bodies;
    const std::size_t slot = b->slot;
    if (slot != list.size() - 1) {
      std::swap(list[slot], list.back());
      list[slot]->slot = slot;
    }
    list.pop_back();
    PhysicsRecords::World(rb) = nullptr;
    PhysicsRecords::Proxy(rb) = nullptr;
    rolesChanged = true;
  }

  void BodyChanged(Rigidbody& rb) override {
    BodyProxy* b = PhysicsRecords::Proxy(rb);
    if (PhysicsRecords::World(rb) != &self || !b) return;
    b->dirty = true;
    Queue(*b);
  }

  void SetGravity(const glm::vec3& g) override {
    gravity = g;
    // The library only updates awake bodies; wake the others so none keeps the old pull.
    for (auto& b : bodies)
      if (b->inWorld && !b->rigidbody->IsKinematic() && b->rigidbody->UseGravity()) b->body->activate(true);
    world.setGravity(bt::ToBt(g));
  }

  void SyncTransforms() override { Sync(); }

  bool SyncPendingOn(std::uint32_t layerMask) override {
    if (syncAll || rolesChanged || Layers::MatrixVersion() != matrixVersion) return true;
    return (QueuedLayers() & (std::uint64_t{layerMask} | (std::uint64_t{1} << 32))) != 0;
  }

  std::size_t TriggerContactCount() const override { return contacts.size(); }

  std::uint64_t StaticVersion() const override { return staticVersion; }

  std::uint64_t StaticVersion(std::uint32_t layerMask) const override {
    std::uint64_t sum = 0;
    for (int l = 0; l < Layers::kCount; ++l)
      if (layerMask & (1u << l)) sum += layerVersions[l];
    return sum;
  }

  PhysicsWorld::PairTests PairTestCounts() const override { return {dispatcher.apart.tested, dispatcher.apart.skipped}; }

  void SetSkipApartPairs(bool skip) override { dispatcher.apart.enabled = skip; }

  void SetStillMovesLetSleep(bool let) override { stillMovesLetSleep = let; }

  // ---- bodies' own state ----------------------------------------------------------------------

  static btRigidBody& BodyOf(const Rigidbody& rb) { return *PhysicsRecords::Proxy(rb)->body; }

  glm::vec3 Velocity(const Rigidbody& rb) const override { return bt::ToGlm(BodyOf(rb).getLinearVelocity()); }

  void SetVelocity(Rigidbody& rb, const glm::vec3& velocity) override {
    if (rb.IsKinematic()) return;
    btRigidBody& body = BodyOf(rb);
    body.setLinearVelocity(bt::ToBt(velocity) * body.getLinearFactor());
    body.activate(true);
  }

  glm::vec3 AngularVelocity(const Rigidbody& rb) const override { return bt::ToGlm(BodyOf(rb).getAngularVelocity()); }

  void SetAngularVelocity(Rigidbody& rb, const glm::vec3& velocity) override {
    if (rb.IsKinematic() || rb.FreezeRotation()) return;
    btRigidBody& body = BodyOf(rb);
    body.setAngularVelocity(bt::ToBt(velocity));
    body.activate(true);
  }

  void AddForce(Rigidbody& rb, const glm::vec3& force, ForceMode mode) override {
    BodyProxy& proxy = *PhysicsRecords::Proxy(rb);
    // Mass and constraints must be current before the force is converted.
    if (proxy.dirty) Sync();
    btRigidBody& body = *proxy.body;
    const btVector3 f = bt::ToBt(force);
    // A steady push must not keep a resting body awake: the step wakes it only when the push changes.
    switch (mode) {
      case ForceMode::Force:
        body.applyCentralForce(f);
        proxy.push += f;
        return;
      case ForceMode::Acceleration:
        proxy.linearAcceleration += f;
        proxy.push += f * rb.Mass();
        return;
      case ForceMode::Impulse: body.applyCentralImpulse(f); break;
      case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor()); break;
    }
    body.activate(true);
  }

  void AddTorque(Rigidbody& rb, const glm::vec3& torque, ForceMode mode) override {
    BodyProxy& proxy = *PhysicsRecords::Proxy(rb);
    if (proxy.dirty) Sync();
    btRigidBody& body = *proxy.body;
    const btVector3 t = bt::ToBt(torque);
    switch (mode) {
      case ForceMode::Force:
        body.applyTorque(t);
        proxy.twist += t;
        return;
      case ForceMode::Acceleration:
        proxy.angularAcceleration += t;
        proxy.twist += t * rb.Mass();
        return;
      case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
      case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor()); break;
    }
    body.activate(true);
  }

  glm::vec3 Position(const Rigidbody& rb) const override {
    const BodyProxy& proxy = *PhysicsRecords::Proxy(rb);
    // Until the world has seen a code move, the transform is the newer truth.
    if (proxy.dirty || proxy.version != rb.GetTransform().Version()) return rb.GetTransform().Position();
    const btTransform& w = proxy.body->getWorldTransform();
    return bt::ToGlm(w.getOrigin() - w.getBasis() * proxy.com);
  }

  glm::quat Rotation(const Rigidbody& rb) const override {
    const BodyProxy& proxy = *PhysicsRecords::Proxy(rb);
    if (proxy.dirty || proxy.version != rb.GetTransform().Version()) return rb.GetTransform().Rotation();
    return bt::ToGlm(proxy.body->getWorldTransform().getRotation());
  }

  void WakeUp(Rigidbody& rb) override {
    if (!rb.IsKinematic()) BodyOf(rb).activate(true);
  }

  bool IsSleeping(const Rigidbody& rb) const override { return !rb.IsKinematic() && !BodyOf(rb).isActive(); }
};

class BulletBackendImpl final : public PhysicsBackend {
 public:
  std::unique_ptr<PhysicsSimulation> CreateSimulation(PhysicsWorld& world, Scene& scene) override {
    return std::make_unique<BulletWorld>(world, scene);
  }
};

}  // namespace

PhysicsBackend& BulletBackend() {
  static BulletBackendImpl backend;
  return backend;
}

}  // namespace engine
