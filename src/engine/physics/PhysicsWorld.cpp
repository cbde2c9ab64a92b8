// The physics world's own side: forwards to the simulation once it is made, and until then keeps
// what registered exactly as the simulation's lists would (order, serials), so that making it
// late changes nothing in what it computes.
#include "engine/physics/PhysicsWorld.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBackend.h"

namespace engine {

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), gravity_(Physics::kDefaultGravity) {}

PhysicsWorld::~PhysicsWorld() {
  // The scene removes its components first; anything still listed forgets this world.
  for (const EarlyCollider& c : earlyColliders_) PhysicsRecords::World(*c.collider) = nullptr;
  for (const EarlyBody& b : earlyBodies_) PhysicsRecords::World(*b.rigidbody) = nullptr;
}

void PhysicsWorld::MakeSimulation() {
  std::string error;
  PhysicsBackend* backend = GetPhysicsBackend(error);
  if (!backend) {
    // The program makes sure of its backend before it plays; this is the last word for any other.
    std::fprintf(stderr, "hexplanet: %s\n", error.c_str());
    std::exit(1);
  }
  sim_ = backend->CreateSimulation(*this, scene_);
  if (gravity_ != Physics::kDefaultGravity) sim_->SetGravity(gravity_);
  if (!skipApartPairs_) sim_->SetSkipApartPairs(false);
  if (!stillMovesLetSleep_) sim_->SetStillMovesLetSleep(false);
  sim_->Adopt(earlyColliders_, earlyBodies_, nextSerial_, rolesChanged_);
  std::vector<EarlyCollider>().swap(earlyColliders_);
  std::vector<EarlyBody>().swap(earlyBodies_);
}

PhysicsSimulation& PhysicsWorld::Simulation() {
  if (!sim_) MakeSimulation();
  return *sim_;
}

void PhysicsWorld::Step(float dt) { Simulation().Step(dt); }

void PhysicsWorld::AddCollider(Collider& collider) {
  if (sim_) return sim_->AddCollider(collider);
  if (PhysicsRecords::World(collider)) return;
  PhysicsRecords::World(collider) = this;
  collider.earlySlot_ = earlyColliders_.size();
  earlyColliders_.push_back({&collider, nextSerial_++});
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  if (sim_) return sim_->RemoveCollider(collider);
  if (PhysicsRecords::World(collider) != this) return;
  // The last one takes its place, as in the simulation's list.
  const std::size_t slot = collider.earlySlot_;
  if (slot != earlyColliders_.size() - 1) {
    earlyColliders_[slot] = earlyColliders_.back();
    earlyColliders_[slot].collider->earlySlot_ = slot;
  }
  earlyColliders_.pop_back();
  PhysicsRecords::World(collider) = nullptr;
}

// Before the simulation, every early record is due for a full build at its first sync anyway.
void PhysicsWorld::ColliderChanged(Collider& collider) {
  if (sim_) sim_->ColliderChanged(collider);
}

void PhysicsWorld::ColliderMoved(Collider& collider) {
  if (sim_) sim_->ColliderMoved(collider);
}

void PhysicsWorld::AddBody(Rigidbody& body) {
  if (sim_) return sim_->AddBody(body);
  if (PhysicsRecords::World(body)) return;
  PhysicsRecords::World(body) = this;
  body.earlySlot_ = earlyBodies_.size();
  earlyBodies_.push_back({&body, body.Mass(), PhysicsRecords::PendingVelocity(body),
                          PhysicsRecords::PendingAngularVelocity(body)});
  rolesChanged_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  if (sim_) return sim_->RemoveBody(body);
  if (PhysicsRecords::World(body) != this) return;
  const std::size_t slot = body.earlySlot_;
  if (slot != earlyBodies_.size() - 1) {
    earlyBodies_[slot] = earlyBodies_.back();
    earlyBodies_[slot].rigidbody->earlySlot_ = slot;
  }
  earlyBodies_.pop_back();
  PhysicsRecords::World(body) = nullptr;
  rolesChanged_ = true;
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
  if (sim_) sim_->BodyChanged(body);
}

void PhysicsWorld::PlacementChanged(Transform& transform) {
  if (sim_) sim_->PlacementChanged(transform);
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           std::uint32_t layerMask, RaycastHit* hit, bool hitTriggers) {
  auto hits = Simulation().Cast(origin, direction, maxDistance, layerMask, hitTriggers, false);
  if (hits.empty()) return false;
  if (hit) *hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, std::uint32_t layerMask, bool hitTriggers) {
  return Simulation().Cast(origin, direction, maxDistance, layerMask, hitTriggers, true);
}

glm::vec3 PhysicsWorld::Gravity() const { return gravity_; }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  gravity_ = gravity;
  if (sim_) sim_->SetGravity(gravity);
}

void PhysicsWorld::SyncTransforms() { Simulation().SyncTransforms(); }

bool PhysicsWorld::SyncPendingOn(std::uint32_t layerMask) const {
  return const_cast<PhysicsWorld*>(this)->Simulation().SyncPendingOn(layerMask);
}

// A simulation not yet made has seen no step, contact or static collider.
std::size_t PhysicsWorld::TriggerContactCount() const { return sim_ ? sim_->TriggerContactCount() : 0; }

std::uint64_t PhysicsWorld::StaticVersion() const { return sim_ ? sim_->StaticVersion() : 0; }

std::uint64_t PhysicsWorld::StaticVersion(std::uint32_t layerMask) const {
  return sim_ ? sim_->StaticVersion(layerMask) : 0;
}

PhysicsWorld::PairTests PhysicsWorld::PairTestCounts() const { return sim_ ? sim_->PairTestCounts() : PairTests{}; }

void PhysicsWorld::SetSkipApartPairs(bool skip) {
  skipApartPairs_ = skip;
  if (sim_) sim_->SetSkipApartPairs(skip);
}

void PhysicsWorld::SetStillMovesLetSleep(bool let) {
  stillMovesLetSleep_ = let;
  if (sim_) sim_->SetStillMovesLetSleep(let);
}

}  // namespace engine
