// Placement of a scene object: local position, rotation and scale under an optional parent.
#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class SceneObject;
class PhysicsWorld;
struct ColliderProxy;
struct BodyProxy;

/// Rotations are unit quaternions; the frame is left-handed with +y up and +z forward.
class alignas(64) Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return owner_; }

  glm::vec3 LocalPosition() const { return localPosition_; }
  glm::quat LocalRotation() const { return localRotation_; }
  glm::vec3 LocalScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalScale(const glm::vec3& s);
  /// Local rotation as Euler degrees (z, then x, then y).
  glm::vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 Position() const;
  glm::quat Rotation() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  glm::vec3 EulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  /// Product of the scales up the hierarchy (exact only without skew).
  glm::vec3 LossyScale() const;

  /// World axes of this object.
  glm::vec3 Up() const;
  glm::vec3 Forward() const;
  glm::vec3 Right() const;
  /// Rotates the object so its up (or forward) axis points along `direction` by the shortest arc.
  void SetUp(const glm::vec3& direction);
  void SetForward(const glm::vec3& direction);
  /// Turns the forward axis to `target` keeping up as close to `worldUp` as possible.
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
  /// Rotates by Euler degrees in local (default) or world space.
  void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
  void Translate(const glm::vec3& delta, bool worldSpace = true);

  glm::mat4 LocalToWorldMatrix() const;
  glm::mat4 WorldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  /// Directions ignore scale; vectors do not.
  glm::vec3 TransformDirection(const glm::vec3& local) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
  glm::vec3 TransformVector(const glm::vec3& local) const;
  glm::vec3 InverseTransformVector(const glm::vec3& world) const;

  Transform* Parent() const { return parent_; }
  /// Re-parents; keeps the world placement when `keepWorld` is true. nullptr makes it a root.
  void SetParent(Transform* parent, bool keepWorld = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* Child(int index) const { return children_.at(static_cast<std::size_t>(index)); }
  const std::vector<Transform*>& Children() const { return children_; }
  /// First direct child with this object name, or nullptr.
  Transform* Find(const std::string& name) const;
  bool IsChildOf(const Transform& ancestor) const;
  int SiblingIndex() const;

  /// Counts every change to this placement or any ancestor's (physics uses it to resync).
  unsigned Version() const;
  /// `delta` more (or fewer) physics records follow this placement (engine use): a change to it
  /// or an ancestor's is then told to the scene's physics world, which resyncs only those.
  void AddPhysicsWatch(int delta);
  /// Physics records following this placement or one below it.
  int PhysicsWatchesBelow() const { return watchesBelow_; }

 private:
  friend class SceneObject;
  friend class Scene;
  friend class PhysicsWorld;
  friend struct PhysicsRecords;
  void Touch();
  void DetachFromParent();

  // What a change of placement reads and writes shares one cache line.
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  unsigned version_ = 0;
  int watchesBelow_ = 0;
  Transform* parent_ = nullptr;
  SceneObject& owner_;
  std::vector<Transform*> children_;
  // The physics world's records that follow this placement itself (colliders linked through
  // their own records), found without a lookup when it moves.
  ColliderProxy* physicsColliders_ = nullptr;
  BodyProxy* physicsBody_ = nullptr;
};

}  // namespace engine
