/*
 * Owns the scene's objects and drives their components through creation, activation, start,
 * per-step hooks and destruction. Register gives a component a slot in the component list and in
 * each hook list; Frame then runs input, queued starts, OnFrame, routines, physics steps,
 * OnAfterFrame, tweens and queued destruction, in that order. Hooks may add or finish components
 * while a list is being walked, so a finished component blanks its entries and Compact closes the
 * gaps at the end of the frame. Comparing a remembered slot with a pointer tells whether an object
 * or component is still there without reading freed memory.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {
Scene* g_active = nullptr;
// Every live scene in the order they were made. Scenes need not die in reverse order, so the
// active one falls back to the newest scene still alive, never to one already gone.
std::vector<Scene*>& LiveScenes() {
  static std::vector<Scene*> scenes;
  return scenes;
}
}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {
  LiveScenes().push_back(this);
  g_active = this;
  Time::Reset();
}

Scene::~Scene() {
  routines_.StopAll();
  if (tweens_) tweens_->Clear();
  // Roots first; each takes its children with it.
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    SceneObject* object = objects_[i].get();
    if (object && !object->Parent()) DestroyImmediate(object);
  }
  objects_.clear();
  components_.clear();
  for (auto& list : hookLists_) list.clear();
  // The tween manager goes after the objects, since FinishObject still calls it.
  tweens_.reset();
  physics_.reset();
  auto& live = LiveScenes();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (g_active == this) g_active = live.empty() ? nullptr : live.back();
}

Scene* Scene::Active() { return g_active; }

void Scene::PlacementChanged(Transform& transform) {
  if (physics_) physics_->PlacementChanged(transform);
}

const std::string& ActiveSceneName() {
  static const std::string empty;
  return Scene::Active() ? Scene::Active()->Name() : empty;
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject* raw = object.get();
  raw->slot_ = objects_.size();
  objects_.push_back(std::move(object));
  if (parent) raw->GetTransform().SetParent(parent, false);
  return raw;
}

SceneObject* Scene::Instantiate(const Template& tmpl, Transform* parent) {
  // While the construction count is above zero, Register only queues components, so no OnCreate
  // runs until the whole tree has been built.
  BeginConstruction();
  SceneObject* root = CreateObject(tmpl.Name(), parent);
  tmpl.Build(*root);
  EndConstruction();
  return root;
}

SceneObject* Scene::Instantiate(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                                Transform* parent) {
  BeginConstruction();
  SceneObject* root = CreateObject(tmpl.Name(), parent);
  tmpl.Build(*root);
  // The pose is set before construction ends, so every OnCreate of the build already sees the
  // final placement.
  root->GetTransform().SetPositionAndRotation(position, rotation);
  EndConstruction();
  return root;
}

std::uint32_t Scene::KindNumber(const Component& c) {
  // typeid gives the most-derived class only once the constructors have finished, so a component
  // must not be registered from its base constructor.
  const std::type_info* kind = &typeid(c);
  // A level adds many components of one kind in a row (tiles, their meshes and colliders).
  if (kind == lastKind_) return lastKindNumber_;
  // Numbers count up from 0 in order of first appearance; a kind seen before keeps the number it
  // has.
  const auto [it, fresh] = kinds_.try_emplace(kind, static_cast<std::uint32_t>(kinds_.size()));
  lastKind_ = kind;
  lastKindNumber_ = it->second;
  return it->second;
}

void Scene::Register(Component* component) {
  component->kind_ = KindNumber(*component);
  component->slot_ = static_cast<std::uint32_t>(components_.size());
  components_.push_back(component);
  for (int h = 0; h < Component::kHookLists; ++h) {
    component->hookSlot_[h] = static_cast<std::uint32_t>(hookLists_[h].size());
    // Each component starts out in every hook list; WalkHook removes it from those whose hook
    // turns out to be the base version.
    hookLists_[h].push_back({component, component->CurrentRunState()});
  }
  if (constructing_ > 0) {
    pendingCreate_.push_back({component, component->slot_});
  } else if (component->Object().ActiveInHierarchy()) {
    ActivateComponent(*component);
  }
}

void Scene::EndConstruction() {
  // Builds can nest; only the end of the outermost one sends the waiting OnCreate calls.
  if (--constructing_ > 0) return;
  std::vector<PendingCreate> pending;
  // The queue is emptied into a local first, because an OnCreate may instantiate more and so fill
  // and flush pendingCreate_ itself during this loop.
  pending.swap(pendingCreate_);
  for (const PendingCreate& p : pending) {
    Component* c = StillRegistered(p);
    // The created_ test also drops duplicates: a component can be queued by Register and again by
    // HierarchyActiveChanged in one build.
    if (c && !c->created_ && c->Object().ActiveInHierarchy()) ActivateComponent(*c);
  }
  // Keep the room for the next build (the hooks above left nothing waiting).
  if (pendingCreate_.empty()) {
    pending.clear();
    pendingCreate_.swap(pending);
  }
}

void Scene::ActivateComponent(Component& c) {
  if (c.destroyed_ || c.Object().IsDestroying()) return;
  if (!c.created_) {
    // Set before the hook, so that a SetEnabled call inside OnCreate, which comes back here,
    // cannot send OnCreate twice. A disabled component gets OnCreate as well; only OnActivated and
    // the start wait for it to be enabled.
    c.created_ = true;
    RunStateChanged(c);
    c.OnCreate();
    if (!c.IsAlive() || !c.Object().ActiveInHierarchy()) return;
  }
  // activeNotified_ pairs the two hooks: OnActivated is not repeated until an OnDeactivated has
  // been sent.
  if (c.enabled_ && !c.activeNotified_) {
    c.activeNotified_ = true;
    c.OnActivated();
  }
  if (c.enabled_ && !c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    c.startSlot_ = static_cast<std::uint32_t>(pendingStart_.size());
    pendingStart_.push_back(&c);
  }
}

void Scene::DeactivateComponent(Component& c) {
  if (c.activeNotified_) {
    c.activeNotified_ = false;
    c.OnDeactivated();
  }
  // Disabling just the component leaves its routines running; they stop here only when the object
  // itself is inactive in the hierarchy.
  if (!c.Object().ActiveInHierarchy()) c.StopAllRoutines();
}

void Scene::HierarchyActiveChanged(SceneObject& root, bool active) {
  // Walk a snapshot of the components: hooks may add or remove components. Each is kept with its
  // place in the scene's list, which a finished one leaves (nothing compacts the lists meanwhile).
  std::vector<PendingCreate> comps;
  comps.reserve(root.components_.size());
  for (auto& c : root.components_) comps.push_back({c.get(), c->slot_});
  for (const PendingCreate& entry : comps) {
    Component* c = StillRegistered(entry);
    if (!c) continue;
    // During a build, components not yet created wait for EndConstruction, even if their object is
    // switched on meanwhile.
    if (active && constructing_ > 0 && !c->created_) {
      pendingCreate_.push_back({c, c->slot_});
    } else if (active) {
      ActivateComponent(*c);
    } else {
      DeactivateComponent(*c);
    }
  }
  std::vector<std::pair<SceneObject*, std::size_t>> children;
  children.reserve(root.GetTransform().Children().size());
  for (Transform* child : root.GetTransform().Children()) children.emplace_back(&child->Object(), child->Object().slot_);
  for (const auto& [object, slot] : children) {
    // Still the scene's and not finishing (what a Ref would tell).
    SceneObject* child = slot < objects_.size() && objects_[slot].get() == object && object->IsAlive() ? object : nullptr;
    // A child switched off by itself is unaffected by its parent, and its subtree is skipped. The
    // comparison with active also skips children if a hook has flipped the state back in the
    // meantime.
    if (child && child->ActiveSelf() && child->ActiveInHierarchy() == active) HierarchyActiveChanged(*child, active);
  }
}

void Scene::EnsureStarted(Component& c) {
  if (c.started_) return;
  // Marked first, so OnStart cannot run again if the hook leads back here. The start queue and the
  // hook walks share this method, and whichever reaches the component first starts it.
  c.started_ = true;
  RunStateChanged(c);
  c.OnStart();
}

void Scene::RunPendingStarts() {
  // Starts queued by these starts run after them, in the order they were queued. A component
  // finished while it waits leaves an empty entry (see FinishComponent).
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c) continue;
    // Cleared even if the component cannot start now: it leaves the queue, and ActivateComponent
    // can queue it again later.
    c->startQueued_ = false;
    if (c->IsActiveAndEnabled()) {
      EnsureStarted(*c);
    }
  }
  pendingStart_.clear();
}

// Calls one hook on the components of list h. The list index and unusedBit must belong together,
// as bit h marks list h: OnFrame is list 1 with kFrameHook, 1 << 1.
template <class F>
void Scene::WalkHook(int h, unsigned unusedBit, F&& hook) {
  // Hooks may add components (the list grows and may move) or finish any: index afresh each time.
  auto& list = hookLists_[h];
  // Fixed up front, so components added by a hook wait for the next walk of this list.
  const std::size_t count = list.size();
  // The walk itself reads only the list; what the hooks read is fetched ahead.
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      // A component's own members follow the base's, mostly in its second cache line.
      const char* ahead = reinterpret_cast<const char*>(list[i + kAhead].component());
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    const Component::RunState state = list[i].state();
    if (state == Component::RunState::kIdle) continue;
    Component* c = list[i].component();
    if (state == Component::RunState::kNeedsStart) {
      EnsureStarted(*c);
      // OnStart may have finished or disabled the component. The entry is compared before anything
      // else, as c may be freed by now.
      if (list[i].component() != c || list[i].state() != Component::RunState::kReady) continue;
    }
    hook(*c);
    // A component finished by the hook has already left the list.
    if (list[i].component() == c && (c->unusedHooks_ & unusedBit)) {
      list[i] = {nullptr, Component::RunState::kIdle};
      needsCompact_ = true;
    }
  }
}

// Serves the application-wide hooks, which have no list of their own: it goes through all
// components, checks each directly and starts those not yet started before calling the hook.
template <class F>
void Scene::WalkAll(F&& hook) {
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c || !c->IsActiveAndEnabled()) continue;
    EnsureStarted(*c);
    if (components_[i] != c || !c->IsActiveAndEnabled()) continue;
    hook(*c);
  }
}

void Scene::Frame(float deltaSeconds) {
  Time::BeginFrame(deltaSeconds);
  inputPhase_.Raise();
  RunPendingStarts();
  WalkHook(1, Component::kFrameHook, [](Component& c) { c.OnFrame(); });
  routines_.ResumeDue();

  physicsAccumulator_ += Time::DeltaTime();
  // With a 0.02 s step, 0.05 s gathered gives 2 steps and leaves 0.01 s for the next frame. The
  // 1e-6 lets a sum that rounding left just short of a full step count as one; the max below then
  // keeps the remainder from going negative.
  int steps = static_cast<int>(std::floor(physicsAccumulator_ / Time::kFixedStep + 1e-6));
  if (steps > kMaxPhysicsStepsPerFrame) {
    physicsAccumulator_ = 0.0;  // too far behind: drop the backlog rather than spiral
    steps = kMaxPhysicsStepsPerFrame;
  } else {
    physicsAccumulator_ = std::max(0.0, physicsAccumulator_ - steps * static_cast<double>(Time::kFixedStep));
  }
  for (int i = 0; i < steps; ++i) {
    Time::EnterPhysicsStep();
    WalkHook(0, Component::kPhysicsStepHook, [](Component& c) { c.OnPhysicsStep(); });
    if (physics_) physics_->Step(Time::kFixedStep);
    Time::LeavePhysicsStep();
  }

  WalkHook(2, Component::kAfterFrameHook, [](Component& c) { c.OnAfterFrame(); });
  if (tweens_) tweens_->Update(Time::DeltaTime(), Time::UnscaledDeltaTime());

  // Taken out of the member first: an object that a last hook passes to Destroy lands in the fresh
  // queue and goes in the next frame.
  auto queue = std::move(destroyQueue_);
  destroyQueue_.clear();
  for (auto& ref : queue)
    if (SceneObject* object = ref.Get()) DestroyImmediate(object);
  // Slots change here, so this must come after every walk of the frame.
  Compact();
}

void Scene::ApplicationPause(bool paused) {
  WalkAll([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Scene::ApplicationQuit() {
  WalkAll([](Component& c) { c.OnApplicationQuit(); });
}

void Scene::SendPointerPress(SceneObject& target) {
  // A handler may destroy other components of the target, so references are kept and looked up
  // again before each call. Unlike WalkAll, this and the trigger senders do not start a component
  // first, so its handler can run before OnStart.
  std::vector<Ref<Component>> comps;
  for (auto& c : target.components_) comps.emplace_back(c.get());
  for (auto& ref : comps)
    if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) c->OnPointerPress();
}

void Scene::SendTriggerEnter(SceneObject& target, Collider& other) {
  std::vector<Ref<Component>> comps;
  for (auto& c : target.components_) comps.emplace_back(c.get());
  for (auto& ref : comps)
    if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) c->OnTriggerEnter(other);
}

void Scene::SendTriggerExit(SceneObject& target, Collider& other) {
  std::vector<Ref<Component>> comps;
  for (auto& c : target.components_) comps.emplace_back(c.get());
  for (auto& ref : comps)
    if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) c->OnTriggerExit(other);
}

void Scene::Destroy(SceneObject* object) {
  if (!object || object->IsDestroying()) return;
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // The whole subtree is marked at once, so searches by name or tag skip it from now on and its
    // components can no longer be activated. Only the top object is queued, as its destruction
    // takes the children along.
    o->destroying_ = true;
    for (Transform* child : o->GetTransform().Children()) stack.push_back(&child->Object());
  }
  destroyQueue_.emplace_back(object);
  if (tweens_) tweens_->OwnerMayHaveDied();
}

void Scene::Destroy(Component* component) {
  if (!component) return;
  // A single component is cheap to finish; do it at once but outside any hook of its own.
  DestroyImmediate(component);
}

void Scene::FinishComponent(Component& c) {
  if (c.destroyed_) return;
  if (c.activeNotified_) {
    c.activeNotified_ = false;
    c.OnDeactivated();
  }
  c.StopAllRoutines();
  // Set before OnDestroyed, so that a routine started from that hook is stopped at once by
  // StartRoutine. A component that never got OnCreate gets no OnDestroyed either.
  c.destroyed_ = true;
  if (c.created_) c.OnDestroyed();
  c.Expire();
  if (c.startQueued_ && c.startSlot_ < pendingStart_.size() && pendingStart_[c.startSlot_] == &c)
    pendingStart_[c.startSlot_] = nullptr;
  if (c.slot_ < components_.size() && components_[c.slot_] == &c) components_[c.slot_] = nullptr;
  for (int h = 0; h < Component::kHookLists; ++h) {
    auto& list = hookLists_[h];
    // The stored slot can be stale: once WalkHook has dropped a component from a list, Compact may
    // give that place to another, whose entry must not be blanked.
    if (c.hookSlot_[h] < list.size() && list[c.hookSlot_[h]].component() == &c)
      list[c.hookSlot_[h]] = {nullptr, Component::RunState::kIdle};
  }
  ++layout_;
  needsCompact_ = true;
}

// Runs the last hooks of the whole subtree, an object's own components before its children's,
// while all of its objects still exist. Memory is released afterwards by FreeObject; finishing_
// keeps a hook from starting the same destruction again.
void Scene::FinishObject(SceneObject& object) {
  object.finishing_ = true;
  object.destroying_ = true;
  if (tweens_) tweens_->OwnerMayHaveDied();
  for (auto& c : object.components_) FinishComponent(*c);
  std::vector<Transform*> children = object.GetTransform().Children();
  for (Transform* child : children) FinishObject(child->Object());
  object.Expire();
}

void Scene::FreeObject(SceneObject* object) {
  // A copy, because each child detaches itself from the list being walked.
  std::vector<Transform*> children = object->GetTransform().Children();
  for (Transform* child : children) FreeObject(&child->Object());
  object->GetTransform().DetachFromParent();
  std::size_t slot = object->slot_;
  if (slot < objects_.size() && objects_[slot].get() == object) {
    objects_[slot].reset();
    needsCompact_ = true;
  }
}

void Scene::DestroyImmediate(SceneObject* object) {
  if (!object || object->finishing_) return;
  FinishObject(*object);
  FreeObject(object);
}

void Scene::DestroyImmediate(Component* component) {
  if (!component || component->destroyed_) return;
  SceneObject& object = component->Object();
  FinishComponent(*component);
  auto& list = object.components_;
  // Searched only after the last hooks have run, since they may have changed the list. Erasing the
  // entry frees the component, so the pointer is dead from here on.
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == component; });
  if (it != list.end()) list.erase(it);
}

void Scene::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  // n is the next place to fill. [A, null, C] becomes [A, C] with C's slot changed from 2 to 1;
  // the order is kept.
  std::size_t n = 0;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (!objects_[i]) continue;
    if (i != n) objects_[n] = std::move(objects_[i]);
    objects_[n]->slot_ = n;
    ++n;
  }
  objects_.resize(n);
  // Queued entries are checked against the old slots before the component list is packed, and get
  // their new slots after it. The other way round, live components would look gone.
  for (PendingCreate& p : pendingCreate_)
    if (!StillRegistered(p)) p.component = nullptr;
  n = 0;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (!components_[i]) continue;
    components_[n] = components_[i];
    components_[n]->slot_ = static_cast<std::uint32_t>(n);
    ++n;
  }
  if (n != components_.size()) ++layout_;
  components_.resize(n);
  for (PendingCreate& p : pendingCreate_)
    if (p.component) p.slot = p.component->slot_;
  for (int h = 0; h < Component::kHookLists; ++h) {
    auto& list = hookLists_[h];
    n = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!list[i].component()) continue;
      list[n] = list[i];
      list[n].component()->hookSlot_[h] = static_cast<std::uint32_t>(n);
      ++n;
    }
    list.resize(n);
  }
}

// Returns the match in the lowest slot, which is the oldest one because Compact keeps creation
// order. Inactive objects are not found.
SceneObject* Scene::FindWithTag(const std::string& tag) const {
  ++searches_;
  for (auto& o : objects_)
    if (o && !o->IsDestroying() && o->CompareTag(tag) && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Scene::FindAllWithTag(const std::string& tag) const {
  ++searches_;
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o && !o->IsDestroying() && o->CompareTag(tag) && o->ActiveInHierarchy()) out.push_back(o.get());
  return out;
}

SceneObject* Scene::Find(const std::string& name) const {
  ++searches_;
  for (auto& o : objects_)
    if (o && !o->IsDestroying() && o->Name() == name && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

// Unlike the searches by name or tag, this includes inactive objects.
std::vector<SceneObject*> Scene::AllObjects() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o && o->IsAlive()) out.push_back(o.get());
  return out;
}

std::size_t Scene::ObjectCount() const {
  return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(), [](auto& o) { return o && o->IsAlive(); }));
}

PhysicsWorld& Scene::Physics() {
  // Made on first demand; until then Frame and PlacementChanged pass over physics altogether.
  if (!physics_) physics_ = std::make_unique<PhysicsWorld>(*this);
  return *physics_;
}

TweenManager& Scene::Tweens() {
  if (!tweens_) tweens_ = std::make_unique<TweenManager>();
  return *tweens_;
}

}  // namespace engine
