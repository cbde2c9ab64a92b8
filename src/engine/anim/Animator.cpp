/*
 * Runs a state machine over a shared controller: parameters set by callers decide which transition
 * is taken, and the current state's clip time drives the animation events. Each frame takes at
 * most one transition, advances the state's time, fires the events that time passed over, then
 * updates the state's behaviours. The parameter maps are kept when the controller is swapped, and
 * a name that was never set reads as false or zero.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/time/Time.h"

namespace engine {

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // Must run before the controller is replaced, so that exit callbacks still see the old state
  // through CurrentState().
  ExitCurrent();
  controller_ = std::move(controller);
  current_ = -1;
  if (!controller_) return;
  for (std::size_t i = 0; i < controller_->states.size(); ++i)
    if (controller_->states[i].name == controller_->defaultState) Enter(static_cast<int>(i));
  if (current_ < 0 && !controller_->states.empty()) Enter(0);
}

void Animator::SetBool(const std::string& name, bool value) { bools_[name] = value; }
bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}
void Animator::SetFloat(const std::string& name, float value) { floats_[name] = value; }
float Animator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it != floats_.end() ? it->second : 0.0f;
}
// The flag stays set until a taken transition consumes it or ResetTrigger clears it; neither of
// those lowers the count.
void Animator::SetTrigger(const std::string& name) {
  triggers_[name] = true;
  ++triggerCounts_[name];
}
void Animator::ResetTrigger(const std::string& name) { triggers_[name] = false; }
bool Animator::IsTriggerSet(const std::string& name) const {
  auto it = triggers_.find(name);
  return it != triggers_.end() && it->second;
}
int Animator::TriggerCount(const std::string& name) const {
  auto it = triggerCounts_.find(name);
  return it != triggerCounts_.end() ? it->second : 0;
}

const std::string& Animator::CurrentState() const {
  static const std::string none;
  return current_ >= 0 ? controller_->states[static_cast<std::size_t>(current_)].name : none;
}

const std::vector<std::shared_ptr<const AnimationClip>>& Animator::Clips() const {
  static const std::vector<std::shared_ptr<const AnimationClip>> none;
  return controller_ ? controller_->clips : none;
}

void Animator::OnFrame() { Advance(Time::DeltaTime()); }

void Animator::Enter(int index) {
  current_ = index;
  stateTime_ = 0.0f;
  behaviours_.clear();
  const AnimatorState& state = controller_->states[static_cast<std::size_t>(index)];
  for (auto& make : state.behaviours) behaviours_.push_back(make());
  // Runs after the whole list is built, so the first enter callback already finds the new index
  // and zeroed time.
  for (auto& b : behaviours_) b->OnStateEnter(*this);
}

void Animator::ExitCurrent() {
  for (auto& b : behaviours_) b->OnStateExit(*this);
  behaviours_.clear();
}

// All conditions must hold; a transition with none, and a negative exitTime, passes at once.
bool Animator::Passes(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    switch (c.op) {
      case AnimatorCondition::Op::IsTrue: if (!GetBool(c.parameter)) return false; break;
      case AnimatorCondition::Op::IsFalse: if (GetBool(c.parameter)) return false; break;
      case AnimatorCondition::Op::Greater: if (!(GetFloat(c.parameter) > c.threshold)) return false; break;
      case AnimatorCondition::Op::Less: if (!(GetFloat(c.parameter) < c.threshold)) return false; break;
      case AnimatorCondition::Op::Trigger: if (!IsTriggerSet(c.parameter)) return false; break;
    }
  }
  if (t.exitTime >= 0.0f) {
    const AnimatorState& state = controller_->states[static_cast<std::size_t>(current_)];
    float length = state.clip ? state.clip->length : 0.0f;
    // exitTime is measured in clip lengths: 0.75 on a 2-second clip holds the transition until
    // stateTime_ reaches 1.5. Without a clip the threshold is 0.
    if (stateTime_ < t.exitTime * length) return false;
  }
  return true;
}

void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  for (const auto& c : t.conditions)
    if (c.op == AnimatorCondition::Op::Trigger) triggers_[c.parameter] = false;
}

void Animator::Advance(float dt) {
  if (!controller_ || current_ < 0) return;
  const std::string& name = CurrentState();
  // List order is priority, since the first transition that passes wins.
  for (const auto& t : controller_->transitions) {
    if (!t.from.empty() && t.from != name) continue;
    // An empty `from` matches every state except the target itself, which would otherwise restart
    // on each frame the conditions held.
    if (t.from.empty() && t.to == name) continue;
    if (!Passes(t)) continue;
    const AnimatorState* target = State(t.to);
    if (!target) continue;
    // Done only once the target is known to exist, so a skipped transition leaves its triggers
    // set.
    ConsumeTriggers(t);
    ExitCurrent();
    Enter(static_cast<int>(target - controller_->states.data()));
    break;
  }

  const AnimatorState& state = controller_->states[static_cast<std::size_t>(current_)];
  // A speedParameter that was never set reads as 0 and freezes the state's time.
  float rate = speed_ * state.speed * (state.speedParameter.empty() ? 1.0f : GetFloat(state.speedParameter));
  float from = stateTime_;
  stateTime_ += dt * rate;
  if (state.clip) {
    const AnimationClip& clip = *state.clip;
    // Looping time is not wrapped here; it keeps growing and FireEvents splits it into cycles.
    if (!clip.loop && stateTime_ > clip.length) stateTime_ = clip.length;
    FireEvents(clip, from, stateTime_);
  }
  // Behaviours may switch controllers through their animator; walk what is current now.
  for (std::size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->OnStateUpdate(*this);
}

void Animator::FireEvents(const AnimationClip& clip, float from, float to) {
  if (clip.events.empty() || clip.length <= 0.0f || to <= from) return;
  // Walk each pass over the clip between `from` and `to` (looping clips may wrap several times).
  const float length = clip.length;
  double cycleStart = std::floor(from / length) * length;
  while (cycleStart < to) {
    for (const auto& e : clip.events) {
      double at = cycleStart + e.time;
      // The window excludes `from` and includes `to`, so adjoining frames don't fire an event
      // twice. With length 1, moving from 0.9 to 2.1 fires an event at 0.5 once, at 1.5. The next
      // branch covers an event at time 0 on the first step, which the open start would drop.
      if (at > from && at <= to) Dispatch(e.method);
      else if (from == 0.0f && e.time == 0.0f && at == 0.0) Dispatch(e.method);
    }
    if (!clip.loop) break;
    cycleStart += length;
  }
}

void Animator::Dispatch(const std::string& method) {
  for (auto* listener : Object().GetComponents<AnimationEventListener>()) listener->OnAnimationEvent(method);
}

const AnimatorState* Animator::State(const std::string& name) const {
  for (const auto& s : controller_->states)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace engine
