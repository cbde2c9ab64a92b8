// Shared base of the resource-demanding NPCs.
#include "opening/ANpc.h"

#include <algorithm>

#include "core/AutoSave.h"
#include "core/StateIdError.h"
#include "engine/events/Registry.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "player/Player.h"

namespace {
// Tracks the conditions an NPC sets and completes it once when none is open. OnStart hands the
// conditions to the group view and puts an observer on each one's current value; the change that
// meets the last target leads to Complete. A restored state comes in through SetState, which can
// complete the NPC a frame later if nothing is left open. The observers are matched to the
// conditions by index, so the condition list must not be reordered while it is watched.
const std::string kShakeTrigger = "Shake";
}  // namespace

Condition& ANpc::AddCondition(ResourceType type, int target) {
  // Each condition has its own allocation, so the returned reference and the pointers held by
  // observers stay valid when the list grows. Conditions belong here before OnStart, since later
  // ones are neither shown nor watched by that setup.
  conditions.push_back(std::make_unique<Condition>(type, target));
  return *conditions.back();
}

void ANpc::Hello(Player* playerValue) {
  player = playerValue;
  if (engine::Animator* a = animator.Get()) a->SetTrigger(kShakeTrigger);
}

void ANpc::Bye() { player = nullptr; }

// Points only to conditions still open; an empty result is the test for completion. The NPC keeps
// ownership.
std::vector<Condition*> ANpc::GetCondition() {
  std::vector<Condition*> open;
  for (const auto& condition : conditions)
    if (!condition->IsCompleted()) open.push_back(condition.get());
  return open;
}

std::vector<Condition*> ANpc::AllConditions() const {
  std::vector<Condition*> all;
  all.reserve(conditions.size());
  for (const auto& condition : conditions) all.push_back(condition.get());
  return all;
}

NpcState ANpc::GetState() const {
  NpcState state;
  // SetState checks this name against the NPC's own, so renaming an NPC cuts it off from its
  // stored state.
  state.id = Name();
  for (const auto& condition : conditions) state.conditions.push_back(condition->GetState());
  state.isCompleted = isCompleted;
  return state;
}

void ANpc::SetState(const NpcState& state) {
  StateIdError::Check(state.id, StateOwnerKind::Npc, Name());
  // Rewriting the conditions must not look like arrivals: the watchers come off meanwhile.
  const bool watching = !observers.empty();
  UnInitObserverConditions();
  isCompleted = state.isCompleted;
  // Saved conditions are matched by position, not by kind. With two saved and three present, the
  // third keeps its values; surplus saved ones are ignored.
  const std::size_t n = std::min(state.conditions.size(), conditions.size());
  for (std::size_t i = 0; i < n; ++i) conditions[i]->SetState(state.conditions[i]);
  if (isCompleted) {
    // An NPC saved as completed only loses its view here; HandleAllConditionsMet is not run again.
    completionAfterRestore = false;
    DestroyGroupView();
    return;
  }
  // Before OnStart there are no observers to put back, and OnStart will add them itself.
  if (watching) InitObserverConditions();
  // Left while the last units were in flight: everything is committed and, after the restore,
  // has arrived, so no arrival will ever come to complete the NPC.
  if (GetCondition().empty()) ScheduleCompletionAfterRestore();
}

void ANpc::OnStart() {
  inputPlace = GetComponent<InputPlace>();
  if (InputPlace* place = inputPlace.Get()) {
    // The place gets functions instead of fixed vectors, so it can ask for the NPC's present
    // position and up direction.
    place->Init(
        this, [this] { return GetTransform().Position(); }, [this] { return GetTransform().Up(); });
  } else {
    engine::Log::Warning("NPC " + Name() + " has no input place");
  }
  InitGroupConditionView();
}

void ANpc::OnActivated() {
  engine::Registry<ANpc>::Of(GetScene()).Join(this, addOrder_);
  // A completion scheduled while the NPC was inactive left only the flag set; its routine is
  // started here.
  if (completionAfterRestore && !completionRoutine.IsRunning()) ScheduleCompletionAfterRestore();
}

void ANpc::OnDeactivated() { engine::Registry<ANpc>::Of(GetScene()).Leave(this, addOrder_); }

// The observers capture this NPC's address, so they must come off before it goes away.
void ANpc::OnDestroyed() { UnInitObserverConditions(); }

void ANpc::InitGroupConditionView() {
  if (isCompleted) {
    DestroyGroupView();
    return;
  }
  if (GroupConditionView* group = groupConditionView.Get()) group->Init(AllConditions());
  InitObserverConditions();
}

void ANpc::InitObserverConditions() {
  // Removing the old observers first keeps a second call from subscribing each condition twice.
  UnInitObserverConditions();
  for (const auto& condition : conditions) {
    Condition* watched = condition.get();
    engine::Callback<int> observer([this, watched](int newValue) { HandleConditionValueChange(*watched, newValue); });
    watched->CurrentValue().SubscribeValueChanged(observer);
    // The callback is kept because unsubscribing needs it, and its index must equal its
    // condition's.
    observers.push_back(std::move(observer));
  }
}

void ANpc::UnInitObserverConditions() {
  for (std::size_t i = 0; i < observers.size() && i < conditions.size(); ++i)
    conditions[i]->CurrentValue().UnsubscribeValueChanged(observers[i]);
  observers.clear();
}

void ANpc::HandleConditionValueChange(Condition& condition, int newValue) {
  if (isCompleted) return;
  // Reaching one target is not enough: with one condition at 5 of 5 and another still open, the
  // NPC waits.
  if (newValue == condition.TargetValue() && GetCondition().empty()) Complete();
}

void ANpc::Complete() {
  if (isCompleted) return;
  // Set before the steps below, so any value change or second call they cause returns at once.
  isCompleted = true;
  completionAfterRestore = false;
  // Complete can be running inside one of these observers, so the code that called it must not use
  // the observer's captures afterwards.
  UnInitObserverConditions();
  DestroyGroupView();
  HandleAllConditionsMet();
  AutoSave::Request(GetScene());
}

void ANpc::DestroyGroupView() {
  GroupConditionView* group = groupConditionView.Get();
  // More than one path can ask for the view's removal, so a view already being destroyed is left
  // alone.
  if (group && !group->Object().IsDestroying()) GetScene().Destroy(&group->Object());
}

void ANpc::ScheduleCompletionAfterRestore() {
  completionAfterRestore = true;
  // An inactive NPC keeps just the flag, and OnActivated starts the routine later.
  if (IsActiveAndEnabled() && !completionRoutine.IsRunning()) completionRoutine = StartRoutine(CompleteAfterRestore());
}

engine::Routine ANpc::CompleteAfterRestore() {
  // One frame later every start of the first frame has run: the player and the game-over
  // screen are ready, whichever order the scene started its components in.
  co_await engine::NextFrame();
  // The state may have changed during the frame, for example through another SetState that
  // reopened a condition, so everything is tested again. Clearing the flag keeps OnActivated from
  // scheduling it anew.
  if (!completionAfterRestore || isCompleted || !GetCondition().empty()) {
    completionAfterRestore = false;
    co_return;
  }
  Complete();
}
