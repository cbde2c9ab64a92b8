// A scene object: name, tag, layer, active flag, its Transform and the components it owns.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/KindCasts.h"
#include "engine/scene/Tracked.h"
#include "engine/scene/Transform.h"

namespace engine {

class Component;
class Scene;

class SceneObject : public Tracked {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  Scene& GetScene() const { return scene_; }
  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active (kept up to date on activation and re-parenting).
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  /// Takes effect at once: components are created/activated or deactivated, routines of
  /// deactivated components end.
  void SetActive(bool active);
  /// True once Destroy was asked for (the object may still exist until the end of the frame).
  bool IsDestroying() const { return destroying_; }

  /// Adds a component. Outside a scene build its creation hook runs at once when the object is
  /// active in the hierarchy; its start runs before its first frame.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    const std::uint32_t search = KindCasts::SearchNumber<T>();
    for (auto& c : components_)
      if (T* t = casts_.Cast<T>(c.get(), KindOf(*c), search)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    const std::uint32_t search = KindCasts::SearchNumber<T>();
    for (auto& c : components_)
      if (T* t = casts_.Cast<T>(c.get(), KindOf(*c), search)) out.push_back(t);
    return out;
  }
  /// Depth-first over this object and its descendants; inactive ones only if asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitTree(includeInactive, [&](const SceneObject& o) {
      if (!found) found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitTree(includeInactive, [&](const SceneObject& o) {
      for (T* t : o.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  /// This object first, then each ancestor.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
      if (T* c = t->Object().GetComponent<T>()) return c;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  /// Parent object, or nullptr for a root.
  SceneObject* Parent() const;

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component);
  /// The scene's number for the component's most-derived kind (Component is incomplete here).
  template <class C>
  static std::uint32_t KindOf(const C& c) {
    return c.kind_;
  }
  /// Re-parenting can change whether the object is active in the hierarchy.
  void ParentChanged(bool wasActiveInHierarchy);
  /// Recomputes the cached hierarchy flag of this object and its descendants.
  void RefreshActiveInHierarchy();
  template <class F>
  void VisitTree(bool includeInactive, F&& visit) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    if (!visit(*this)) return;
    for (Transform* child : transform_.Children()) {
      child->Object().VisitTree(includeInactive, visit);
    }
  }

  Scene& scene_;
  KindCasts& casts_;  // the scene's table of component kinds, read by every lookup
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // cache of activeSelf_ over the parent chain: hooks read it often
  bool destroying_ = false;
  bool finishing_ = false;
  std::size_t slot_ = 0;  // index in the scene's object list
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
