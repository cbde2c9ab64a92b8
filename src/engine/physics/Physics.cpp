/*
 * Forwards static calls to the physics world of whichever scene is active at that moment. The
 * scene is looked up on each call and no state is kept here, so a scene switch takes effect on the
 * next call.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

namespace engine {

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
                      RaycastHit* hit, bool hitTriggers) {
  Scene* scene = Scene::Active();
  // With no scene this returns false and leaves hit untouched.
  return scene && scene->Physics().Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            std::uint32_t layerMask, bool hitTriggers) {
  Scene* scene = Scene::Active();
  if (!scene) return {};
  return scene->Physics().RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers);
}

glm::vec3 Physics::Gravity() {
  Scene* scene = Scene::Active();
  return scene ? scene->Physics().Gravity() : kDefaultGravity;
}

void Physics::SetGravity(const glm::vec3& gravity) {
  // Without a scene the value is dropped, and Gravity still returns kDefaultGravity.
  if (Scene* scene = Scene::Active()) scene->Physics().SetGravity(gravity);
}

void Physics::SyncTransforms() {
  if (Scene* scene = Scene::Active()) scene->Physics().SyncTransforms();
}

}  // namespace engine
