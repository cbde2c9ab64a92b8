// The world's records of registered colliders and bodies with their physics objects (internal header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <glm/vec3.hpp>

#include "engine/physics/bullet/ColliderShape.h"
#include "engine/scene/Tracked.h"

namespace engine {

class Collider;
class Rigidbody;
struct BodyProxy;

/// What a registered collider is in the world.
enum class ColliderRole {
  None,     // waiting for the next structural update, or without a shape
  Static,   // its own fixed collision object
  Trigger,  // its own ghost object
  Part,     // a child shape of a body's compound
};

/// Kinds stored in collision objects' user index.
enum class ProxyKind : int { Collider = 1, Body = 2 };

struct ColliderProxy {
  Collider* collider = nullptr;
  Ref<Collider> ref;
  std::uint64_t serial = 0;  // registration order: keeps event and pair order deterministic
  std::size_t slot = 0;      // index in the world's list
  ColliderRole role = ColliderRole::None;
  BodyProxy* body = nullptr;     // the owner while a Part
  int part = -1;                 // child index in the owner's compound, -1 when not in it
  const void* owner = nullptr;   // pairs of proxies with the same owner never meet
  bool dirty = true;             // shape or role must be rebuilt
  bool poseDirty = true;         // pose must be resynced even if the transform did not change
  bool hull = false;             // shape is the convex stand-in of a mesh (dynamic body)
  std::unique_ptr<ColliderShape> shape;
  glm::vec3 shapeScale{1.0f};
  std::unique_ptr<btCollisionObject> object;  // Static or Trigger
  unsigned version = 0;  // transform version last synced
  int layer = 0;         // layer the object was filtered with
  bool queued = false;   // waits in the world's list of records to sync
  std::size_t queueSlot = 0;  // its place in that list while it waits
  ColliderProxy* nextWatching = nullptr;  // the next record following the same placement
  bool trigger = false;  // listed among the world's triggers
  std::uint64_t movedStep = 0;  // the last step it was placed or moved for
  std::uint64_t lineage = 0;    // its placement's chain of parents when its role was last worked out
};

struct BodyProxy {
  Rigidbody* rigidbody = nullptr;
  std::size_t slot = 0;
  bool dirty = true;         // parts or settings changed
  bool posesDirty = false;   // a part moved inside the body
  bool moved = false;        // moved by code this step: write the pose back
  bool inWorld = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderProxy*> parts;     // every collider assigned to this body
  std::vector<ColliderProxy*> children;  // the parts in the compound, by child index
  btVector3 com{0, 0, 0};                // centre of mass in the object's rotated frame
  btVector3 linearAcceleration{0, 0, 0};   // gathered until the next step
  btVector3 angularAcceleration{0, 0, 0};
  // Continuous pushes of this step and the last: a sleeping body wakes only when they differ.
  btVector3 push{0, 0, 0}, lastPush{0, 0, 0};
  btVector3 twist{0, 0, 0}, lastTwist{0, 0, 0};
  unsigned version = 0;
  int layer = 0;
  bool queued = false;  // waits in the world's list of records to sync
};

}  // namespace engine
