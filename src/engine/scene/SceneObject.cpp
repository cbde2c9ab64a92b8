/*
 * Keeps each object's cached hierarchy-active flag in step with its own flag and its ancestors,
 * and passes new components and layer changes on to the scene. SetActive and ParentChanged both
 * refresh the whole subtree first, and only then, if this object's effective state flipped, have
 * the scene act on it.
 */
#include "engine/scene/SceneObject.h"

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(scene), casts_(scene.casts_), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.Parent();
  const bool was = activeInHierarchy_;
  activeInHierarchy_ = activeSelf_ && (!parent || parent->Object().activeInHierarchy_);
  // Hook list entries hold a copy of the run state, so a flip must be pushed to them. Children
  // follow because each reads its parent's new flag.
  if (activeInHierarchy_ != was)
    for (auto& c : components_) scene_.RunStateChanged(*c);
  for (Transform* child : transform_.Children()) child->Object().RefreshActiveInHierarchy();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool before = ActiveInHierarchy();
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  const bool after = ActiveInHierarchy();
  if (before != after) scene_.HierarchyActiveChanged(*this, after);
}

SceneObject* SceneObject::Parent() const {
  return transform_.Parent() ? &transform_.Parent()->Object() : nullptr;
}

void SceneObject::ParentChanged(bool wasActiveInHierarchy) {
  RefreshActiveInHierarchy();
  const bool now = ActiveInHierarchy();
  if (now != wasActiveInHierarchy) scene_.HierarchyActiveChanged(*this, now);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->object_ = this;
  // Three pointers take the heap's smallest block, as one does: most objects need no second one.
  if (components_.capacity() == 0) components_.reserve(3);
  components_.push_back(std::move(component));
  // Registering can run the creation hook at once, so the owner link and list entry come first.
  scene_.Register(raw);
}

void SceneObject::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  // The physics world filters by layer: what it holds of this object must be filtered again.
  if (transform_.PhysicsWatchesBelow() > 0) scene_.PlacementChanged(transform_);
}

}  // namespace engine
