/*
 * Places an object relative to its parent and answers world-space questions by walking the parent
 * chain on each call; no world value is cached. Only local position, rotation and scale are
 * stored, so the world setters convert through the parent's inverse first. Local setters and
 * re-parenting go through Touch, which stamps a new version and tells the scene when physics
 * watches something at or below this transform. Re-parenting also moves the watch counts to the
 * new ancestors.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace {
// Shared by all transforms, so a change gets the highest number so far and shows in the maximum
// that Version takes. With a child at 7 and its parent at 3, moving the parent stamps 8 and the
// child then reads 8; separate counters would give the parent 4 and hide the move.
unsigned g_changeCounter = 0;

// A zero scale (objects popping in from nothing) must not turn placements into NaN.
glm::vec3 SafeDivide(const glm::vec3& v, const glm::vec3& s) {
  return {s.x != 0.0f ? v.x / s.x : 0.0f, s.y != 0.0f ? v.y / s.y : 0.0f, s.z != 0.0f ? v.z / s.z : 0.0f};
}
}  // namespace

void Transform::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  Touch();
}

void Transform::SetLocalRotation(const glm::quat& q) {
  localRotation_ = glm::normalize(q);
  Touch();
}

void Transform::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  Touch();
}

glm::vec3 Transform::LocalEulerAngles() const { return math::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

glm::vec3 Transform::Position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::Rotation() const {
  return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetPosition(const glm::vec3& p) {
  // With an unrotated root parent at x = 10 scaled by 2, a world x of 14 is stored as (14 - 10) /
  // 2 = 2.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const glm::quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}

glm::vec3 Transform::EulerAngles() const { return math::ToEuler(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(math::Euler(degrees)); }

glm::vec3 Transform::LossyScale() const {
  // Multiplies axis by axis and ignores rotations, so for a rotated child of an unevenly scaled
  // parent it is only an approximation.
  return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }

void Transform::SetUp(const glm::vec3& direction) {
  SetRotation(math::FromToRotation(glm::vec3(0, 1, 0), direction));
}

void Transform::SetForward(const glm::vec3& direction) { SetRotation(math::LookRotation(direction)); }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - Position();
  // A target at this very position gives no direction, so the rotation stays as it is.
  if (glm::dot(dir, dir) > 0.0f) SetRotation(math::LookRotation(dir, worldUp));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
  glm::quat delta = math::Euler(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the object's own.
  if (worldSpace) {
    SetRotation(delta * Rotation());
  } else {
    SetLocalRotation(localRotation_ * delta);
  }
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
  // A local delta is rotated but not scaled: its length counts in world units.
  SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

glm::mat4 Transform::LocalToWorldMatrix() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  glm::vec3 p = localRotation_ * (localScale_ * local) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  // Undoes TransformPoint from the root down: parents first, then offset, rotation and scale.
  glm::vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  return SafeDivide(glm::inverse(localRotation_) * (p - localPosition_), localScale_);
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return Rotation() * local; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
  return glm::inverse(Rotation()) * world;
}

glm::vec3 Transform::TransformVector(const glm::vec3& local) const {
  glm::vec3 v = localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformVector(v) : v;
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& world) const {
  glm::vec3 v = parent_ ? parent_->InverseTransformVector(world) : world;
  return SafeDivide(glm::inverse(localRotation_) * v, localScale_);
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // World values are read while the old parent is still linked, since the detach changes what they
  // evaluate to.
  glm::vec3 worldPos = Position();
  glm::quat worldRot = Rotation();
  glm::vec3 worldScale = LossyScale();
  const bool wasActive = owner_.ActiveInHierarchy();
  // The watches below move with the subtree.
  for (Transform* p = parent_; p; p = p->parent_) p->watchesBelow_ -= watchesBelow_;
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  for (Transform* p = parent_; p; p = p->parent_) p->watchesBelow_ += watchesBelow_;
  if (keepWorld) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * worldRot) : worldRot;
    localScale_ = parent_ ? SafeDivide(worldScale, parent_->LossyScale()) : worldScale;
  }
  Touch();
  // Comes last because it may activate or deactivate components, which then find the new parent
  // and placement in place.
  owner_.ParentChanged(wasActive);
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

Transform* Transform::Find(const std::string& name) const {
  for (Transform* child : children_)
    if (child->owner_.Name() == name) return child;
  return nullptr;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

unsigned Transform::Version() const {
  unsigned v = version_;
  for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->version_);
  return v;
}

void Transform::Touch() {
  version_ = ++g_changeCounter;
  // The count covers this transform and its descendants, so moving a parent also reports when only
  // a child is watched.
  if (watchesBelow_ > 0) owner_.GetScene().PlacementChanged(*this);
}

// Ancestors carry the sum of their subtree, so a watch must be taken back with the same amount it
// was added with, or the totals above stay wrong.
void Transform::AddPhysicsWatch(int delta) {
  for (Transform* t = this; t; t = t->parent_) t->watchesBelow_ += delta;
}

}  // namespace engine
