/*
 * Builds the units' animation state machine in code: four looping clips, one state for each, and
 * transitions driven by the attack, forward and swim parameters. States and transitions are tied
 * together by name, so renaming a state means changing both.
 */
#include "player/UnitClips.h"

#include "core/Constants.h"

std::shared_ptr<const engine::AnimatorController> UnitClips::Controller() {
  // Built on the first call and shared by all callers afterwards; initialisation of a local static
  // is thread-safe.
  static const std::shared_ptr<const engine::AnimatorController> machine = [] {
    using engine::AnimationClip;
    using Op = engine::AnimatorCondition::Op;
    const std::string& attack = Constants::Animation::ATTACK;
    const std::string& forward = Constants::Animation::FORWARD;
    const std::string& swim = Constants::Animation::SWIM;
    auto idle = std::make_shared<AnimationClip>(AnimationClip{"Idle", 1.0f, true, {}});
    // Steps at 0.3 and 0.6 of a 0.6 loop keep the footfalls evenly spaced across repeats.
    auto walk = std::make_shared<AnimationClip>(AnimationClip{"Walk", 0.6f, true, {{0.3f, "Step"}, {0.6f, "Step"}}});
    auto swimClip = std::make_shared<AnimationClip>(AnimationClip{"Swim", 1.2f, true, {}});
    auto swing = std::make_shared<AnimationClip>(
        AnimationClip{"Attack", kAttackLength, true, {{kAttackAt, "Attack"}, {kSwingAt, "Swing"}}});
    auto c = std::make_shared<engine::AnimatorController>();
    c->defaultState = "Idle";
    c->states.push_back({"Idle", idle, 1.0f, "", {}});
    c->states.push_back({"Walk", walk, 1.0f, "", {}});
    c->states.push_back({"Swim", swimClip, 1.0f, "", {}});
    c->states.push_back({"Attack", swing, 1.0f, "", {}});
    // The attack wins over walking; swimming wins over both.
    c->transitions.push_back({"", "Swim", {{swim, Op::Greater, 0.0f}}, -1.0f});
    // A value of exactly 0 meets neither Greater nor Less, so the state holds; leaving needs a
    // negative value. The forward pair works alike.
    c->transitions.push_back({"Swim", "Idle", {{swim, Op::Less, 0.0f}}, -1.0f});
    c->transitions.push_back({"Idle", "Attack", {{attack, Op::IsTrue, 0.0f}}, -1.0f});
    c->transitions.push_back({"Walk", "Attack", {{attack, Op::IsTrue, 0.0f}}, -1.0f});
    // Attack returns to Idle even for a moving unit, which then reaches Walk from there.
    c->transitions.push_back({"Attack", "Idle", {{attack, Op::IsFalse, 0.0f}}, -1.0f});
    c->transitions.push_back({"Idle", "Walk", {{forward, Op::Greater, 0.0f}}, -1.0f});
    c->transitions.push_back({"Walk", "Idle", {{forward, Op::Less, 0.0f}}, -1.0f});
    c->clips = {idle, walk, swimClip, swing};
    return c;
  }();
  return machine;
}
