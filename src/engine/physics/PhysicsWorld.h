// The physics world of one scene (placeholder until the physics module lands).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

class Scene;
class Collider;
class Rigidbody;
struct RaycastHit;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene& scene) : scene_(scene) {}
  /// One fixed step: sync moved colliders, simulate, then deliver trigger enter/exit.
  void Step(float dt);

  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void ColliderChanged(Collider& collider);
  void ColliderMoved(Collider& collider);
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
               RaycastHit* hit, bool hitTriggers);
  std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                     std::uint32_t layerMask, bool hitTriggers);
  glm::vec3 Gravity() const;
  void SetGravity(const glm::vec3& gravity);
  void SyncTransforms();

 private:
  Scene& scene_;
};

}  // namespace engine
