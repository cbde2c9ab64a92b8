// Base of every scene component. The scene calls the hooks below in this order of life:
//   OnCreate       once, when the object is first active in the hierarchy (for a scene build or an
//                  instantiation: after every object of it exists)
//   OnActivated    after OnCreate, and each time the component becomes active and enabled again
//   OnStart        once, before the component's first OnFrame (after every OnCreate of that build)
//   OnPhysicsStep  every fixed physics step (0.02 s), before the physics world steps
//   OnFrame        every frame
//   (routines resume after every OnFrame of the frame)
//   OnAfterFrame   every frame, after all routines and physics steps
//   OnTriggerEnter / OnTriggerExit   after the physics step that found the contact change
//   OnPointerPress when the pointer presses one of the object's colliders
//   OnApplicationPause(paused), OnApplicationQuit
//   OnDeactivated  when it stops being active and enabled (also before destruction)
//   OnDestroyed    once, when the object or the component is destroyed
// Hooks only run while the component is enabled and its object active in the hierarchy
// (OnDeactivated and OnDestroyed excepted).
// The base OnPhysicsStep, OnFrame and OnAfterFrame mark themselves unused: the scene then stops
// calling that hook on the component, so overrides must not call these base versions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Tracked.h"
#include "engine/time/Routine.h"

namespace engine {

class Collider;
class Scene;

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& Object() const { return *object_; }
  Transform& GetTransform() const { return object_->GetTransform(); }
  Scene& GetScene() const { return object_->GetScene(); }
  const std::string& Name() const { return object_->Name(); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const {
    return enabled_ && created_ && !destroyed_ && object_->ActiveInHierarchy();
  }

  template <class T>
  T* GetComponent() const { return object_->GetComponent<T>(); }

  /// Runs the routine at once up to its first wait; it then resumes every frame it is due, and
  /// ends when this component is destroyed or deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

 protected:
  virtual void OnCreate() {}
  virtual void OnActivated() {}
  virtual void OnStart() {}
  virtual void OnPhysicsStep() { unusedHooks_ |= kPhysicsStepHook; }
  virtual void OnFrame() { unusedHooks_ |= kFrameHook; }
  virtual void OnAfterFrame() { unusedHooks_ |= kAfterFrameHook; }
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnPointerPress() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDeactivated() {}
  virtual void OnDestroyed() {}

 private:
  friend class Scene;
  friend class SceneObject;

  // The per-step hooks the scene keeps a list for, and this component's place in each list.
  enum : unsigned { kPhysicsStepHook = 1u << 0, kFrameHook = 1u << 1, kAfterFrameHook = 1u << 2 };
  static constexpr int kHookLists = 3;
  // What the hook walks need to know, kept in their lists so they need not read the component
  // (or its object) to pass over one that cannot run.
  enum class RunState : std::uint8_t { kIdle, kNeedsStart, kReady };
  RunState CurrentRunState() const {
    if (!IsActiveAndEnabled()) return RunState::kIdle;
    return started_ ? RunState::kReady : RunState::kNeedsStart;
  }

  SceneObject* object_ = nullptr;
  unsigned unusedHooks_ = 0;  // hooks found to run only the base version
  std::uint32_t hookSlot_[kHookLists] = {0, 0, 0};
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;  // waits in the scene's start queue, at startSlot_
  bool activeNotified_ = false;  // OnActivated sent and not yet matched by OnDeactivated
  bool destroyed_ = false;
  std::uint32_t slot_ = 0;  // index in the scene's component list
  std::uint32_t kind_ = 0;  // the scene's number for this component's most-derived kind
  std::uint32_t startSlot_ = 0;
  std::vector<RoutineHandle> routines_;
};

}  // namespace engine
