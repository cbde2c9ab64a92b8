// The scene: owns every object, runs the frame loop and the component hooks, finds components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/KindCasts.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/time/Routine.h"

namespace engine {

class Collider;
class PhysicsWorld;
class TweenManager;

class Scene {
 public:
  explicit Scene(std::string name = "Scene");
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// The scene that was created last and still exists.
  static Scene* Active();

  const std::string& Name() const { return name_; }

  /// Creates an object (a root, or a child of `parent` at the parent's origin).
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);

  /// Runs `build` as one load: creation hooks are held back until every object of it exists,
  /// then run in scene order; starts run before the next frame.
  template <class F>
  void Build(F&& build) {
    BeginConstruction();
    build();
    EndConstruction();
  }

  /// Instantiates a template; the new components' creation hooks run inside this call.
  SceneObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
  SceneObject* Instantiate(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                           Transform* parent = nullptr);

  /// Destroys at the end of the frame; the object reads as destroying at once.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  /// Destroys at once (destroyed hooks run inside this call).
  void DestroyImmediate(SceneObject* object);
  void DestroyImmediate(Component* component);

  /// Every component of kind T on an object active in the hierarchy, in scene order.
  template <class T>
  std::vector<T*> FindAll() const {
    ++searches_;
    std::vector<T*> out;
    const TypeCache& cache = CacheFor<T>();
    for (std::size_t i = 0; i < cache.components.size(); ++i) {
      const Component* c = cache.components[i];
      if (!c->Object().ActiveInHierarchy() || c->Object().IsDestroying()) continue;
      out.push_back(static_cast<T*>(cache.matches[i]));
    }
    return out;
  }
  template <class T>
  T* FindFirst() const {
    ++searches_;
    const TypeCache& cache = CacheFor<T>();
    for (std::size_t i = 0; i < cache.components.size(); ++i) {
      const Component* c = cache.components[i];
      if (!c->Object().ActiveInHierarchy() || c->Object().IsDestroying()) continue;
      return static_cast<T*>(cache.matches[i]);
    }
    return nullptr;
  }
  /// This scene's one object of type T, made on first use and destroyed after every component:
  /// registries that components join and leave themselves, so per-frame code searches nothing.
  template <class T>
  T& Local() {
    std::shared_ptr<void>& slot = locals_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  /// First active object with this tag / name, or nullptr.
  SceneObject* FindWithTag(const std::string& tag) const;
  std::vector<SceneObject*> FindAllWithTag(const std::string& tag) const;
  SceneObject* Find(const std::string& name) const;
  /// Every live object (active or not), in creation order.
  std::vector<SceneObject*> AllObjects() const;
  std::size_t ObjectCount() const;
  /// How many searches of the whole scene (FindAll, FindFirst, Find, FindWithTag, FindAllWithTag)
  /// ran so far: per-frame code uses registries instead, and tests hold it to that.
  std::uint64_t SearchCount() const { return searches_; }

  /// One frame of `deltaSeconds` (unscaled): input, starts, per-frame hooks, routines, physics
  /// steps with their trigger events, after-frame hooks, tweens, deferred destruction.
  void Frame(float deltaSeconds);

  void ApplicationPause(bool paused);
  void ApplicationQuit();
  /// The pointer pressed one of this object's colliders.
  void SendPointerPress(SceneObject& target);
  /// Trigger contacts found by the physics world, delivered to the components of `target`.
  void SendTriggerEnter(SceneObject& target, Collider& other);
  void SendTriggerExit(SceneObject& target, Collider& other);

  /// A placement the physics world follows changed (called by Transform).
  void PlacementChanged(Transform& transform);

  PhysicsWorld& Physics();
  bool HasPhysics() const { return physics_ != nullptr; }
  TweenManager& Tweens();
  RoutineScheduler& Routines() { return routines_; }

  /// Raised at the start of every frame, before any hook (the input layer feeds joysticks here).
  Event<>& OnInputPhase() { return inputPhase_; }

  /// Longest catch-up of physics steps in one frame.
  static constexpr int kMaxPhysicsStepsPerFrame = 8;

 private:
  friend class SceneObject;
  friend class Component;

  void BeginConstruction() { ++constructing_; }
  void EndConstruction();
  void Register(Component* component);
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  void HierarchyActiveChanged(SceneObject& root, bool active);
  void RunPendingStarts();
  void EnsureStarted(Component& c);
  // A component and its run state in one word (the state in the pointer's low bits): every
  // component of a level starts out in all three lists.
  class HookEntry {
   public:
    HookEntry() = default;
    HookEntry(Component* c, Component::RunState s)
        : bits_(reinterpret_cast<std::uintptr_t>(c) | static_cast<std::uintptr_t>(s)) {}
    Component* component() const { return reinterpret_cast<Component*>(bits_ & ~kStateBits); }
    Component::RunState state() const { return static_cast<Component::RunState>(bits_ & kStateBits); }
    void SetState(Component::RunState s) { bits_ = (bits_ & ~kStateBits) | static_cast<std::uintptr_t>(s); }

   private:
    static constexpr std::uintptr_t kStateBits = 3;
    static_assert(alignof(Component) > kStateBits);
    std::uintptr_t bits_ = 0;
  };
  /// Runs `hook` on every component of hook list `list` that can run (starting it first); one
  /// whose hook turns out to be the base version (its `unusedBit` set) leaves the list.
  template <class F>
  void WalkHook(int list, unsigned unusedBit, F&& hook);
  /// Runs `hook` on every active and enabled component (starting it first).
  template <class F>
  void WalkAll(F&& hook);
  /// One of what decides whether `c` can run changed (enabled, created, started, its object's
  /// activity): its hook list entries follow.
  void RunStateChanged(Component& c) {
    const Component::RunState state = c.CurrentRunState();
    for (int h = 0; h < Component::kHookLists; ++h) {
      auto& list = hookLists_[h];
      const std::uint32_t slot = c.hookSlot_[h];
      if (slot < list.size() && list[slot].component() == &c) list[slot].SetState(state);
    }
  }
  void FinishObject(SceneObject& object);
  void FinishComponent(Component& c);
  void FreeObject(SceneObject* object);
  void Compact();

  // Components of one kind, in scene order: searching by kind every frame would otherwise cast
  // every component of the scene. Components that came since the last search are added to the
  // end; the list is made afresh only after one was finished or the scene list was compacted.
  struct TypeCache {
    std::uint64_t layout = ~std::uint64_t{0};  // layout_ when the list was last made afresh
    std::size_t scanned = 0;                   // components_ entries looked at since
    std::vector<Component*> components;
    std::vector<void*> matches;  // the same components cast to the searched kind
  };
  template <class T>
  const TypeCache& CacheFor() const {
    TypeCache& cache = typeCache_[std::type_index(typeid(T))];
    if (cache.layout != layout_) {
      cache.components.clear();
      cache.matches.clear();
      cache.scanned = 0;
      cache.layout = layout_;
    }
    if (cache.scanned == components_.size()) return cache;
    const std::uint32_t search = KindCasts::SearchNumber<T>();
    for (std::size_t i = cache.scanned; i < components_.size(); ++i) {
      Component* c = components_[i];
      if (!c) continue;
      T* t = casts_.Cast<T>(c, c->kind_, search);
      if (!t) continue;
      cache.components.push_back(c);
      cache.matches.push_back(static_cast<void*>(t));
    }
    cache.scanned = components_.size();
    return cache;
  }
  /// The number of a component's most-derived kind, given the first time one of that kind registers.
  std::uint32_t KindNumber(const Component& c);

  // First, so it outlives the components' last hooks in the destructor.
  std::unordered_map<std::type_index, std::shared_ptr<void>> locals_;
  mutable KindCasts casts_;  // before the objects: their lookups read it up to their end
  std::string name_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<TweenManager> tweens_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;
  // Per hook, the components that may override it, in scene order (a component leaves a list the
  // first time the base version runs): most components have no per-step hooks at all.
  std::vector<HookEntry> hookLists_[Component::kHookLists];
  // Components waiting for their creation hook, by their place in components_: one finished
  // meanwhile leaves nullptr there (and a compaction moves the places along).
  struct PendingCreate {
    Component* component;
    std::uint32_t slot;
  };
  Component* StillRegistered(const PendingCreate& p) const {
    return p.slot < components_.size() && components_[p.slot] == p.component ? p.component : nullptr;
  }
  std::vector<PendingCreate> pendingCreate_;
  std::vector<Component*> pendingStart_;  // kept for the next frame's starts (a finished one leaves nullptr)
  std::vector<Ref<SceneObject>> destroyQueue_;
  Event<> inputPhase_;
  mutable std::unordered_map<std::type_index, TypeCache> typeCache_;
  std::unordered_map<const std::type_info*, std::uint32_t> kinds_;
  const std::type_info* lastKind_ = nullptr;  // the kind registered last, and its number
  std::uint32_t lastKindNumber_ = 0;
  mutable std::uint64_t searches_ = 0;
  std::uint64_t layout_ = 0;  // bumped when a component is finished or the component list compacted
  int constructing_ = 0;
  bool needsCompact_ = false;
  double physicsAccumulator_ = 0.0;
};

/// The active scene's name (empty when there is none).
const std::string& ActiveSceneName();

}  // namespace engine
