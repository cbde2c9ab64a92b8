// Data of an animation state machine: clips with timed events, states, transitions on parameters.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Animator;

/// A clip calls the method named `method` on its object's listeners when playback passes `time`.
struct AnimationEvent {
  float time = 0.0f;  // seconds into the clip
  std::string method;
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds
  bool loop = true;
  std::vector<AnimationEvent> events;
};

/// Hooks attached to one state; each animator gets its own instance.
class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void OnStateEnter(Animator& /*animator*/) {}
  virtual void OnStateUpdate(Animator& /*animator*/) {}
  virtual void OnStateExit(Animator& /*animator*/) {}
};

struct AnimatorCondition {
  enum class Op { IsTrue, IsFalse, Greater, Less, Trigger };
  std::string parameter;
  Op op = Op::IsTrue;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  std::string from;  // empty: from any state (never to the state itself)
  std::string to;
  std::vector<AnimatorCondition> conditions;
  /// When set, the transition waits until the state has played this fraction of its clip.
  float exitTime = -1.0f;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be empty: the state just holds
  float speed = 1.0f;
  std::string speedParameter;  // a float parameter multiplying the speed, if named
  std::vector<std::function<std::unique_ptr<StateBehaviour>()>> behaviours;
};

struct AnimatorController {
  std::string defaultState;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  /// Every clip of the set, in authoring order (some users read a clip by index).
  std::vector<std::shared_ptr<const AnimationClip>> clips;
};

}  // namespace engine
