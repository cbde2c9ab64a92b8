// Plays an animation state machine: named bool, float and trigger parameters drive transitions;
// clips call named methods on the object's listeners at marked times.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"

namespace engine {

/// Components that receive a clip's method calls implement this.
class AnimationEventListener {
 public:
  virtual ~AnimationEventListener() = default;
  virtual void OnAnimationEvent(const std::string& method) = 0;
};

class Animator : public Component {
 public:
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return controller_.get(); }

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;
  /// How many times each trigger was set since the start (tests and diagnostics).
  int TriggerCount(const std::string& name) const;

  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }

  const std::string& CurrentState() const;
  /// Seconds played in the current state (clip time before looping).
  float StateTime() const { return stateTime_; }
  const std::vector<std::shared_ptr<const AnimationClip>>& Clips() const;

  /// Advances the machine by `dt` seconds (the frame hook calls it with the frame time).
  void Advance(float dt);

 protected:
  void OnFrame() override;

 private:
  const AnimatorState* State(const std::string& name) const;
  void Enter(int index);
  void ExitCurrent();
  bool Passes(const AnimatorTransition& t) const;
  void ConsumeTriggers(const AnimatorTransition& t);
  void FireEvents(const AnimationClip& clip, float from, float to);
  void Dispatch(const std::string& method);

  std::shared_ptr<const AnimatorController> controller_;
  std::map<std::string, float> floats_;
  std::map<std::string, bool> bools_;
  std::map<std::string, bool> triggers_;
  std::map<std::string, int> triggerCounts_;
  std::vector<std::unique_ptr<StateBehaviour>> behaviours_;  // of the current state
  int current_ = -1;
  float stateTime_ = 0.0f;
  float speed_ = 1.0f;
};

}  // namespace engine
