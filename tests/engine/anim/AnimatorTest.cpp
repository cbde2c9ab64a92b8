/*
 * Steps an Animator by hand through a small state machine and checks what comes out: clip events,
 * state hooks and the current state. Parameters set by a test take effect at the next Advance,
 * which picks the transition and plays the clip. Clip events reach a listener component on the
 * same object by name, while state hooks write to a list owned by the test.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class EventLog : public Component, public AnimationEventListener {
 public:
  std::vector<std::string> calls;
  void OnAnimationEvent(const std::string& method) override { calls.push_back(method); }
};

// Keeps a reference to the test's list, not a copy, so the test can read what the hooks wrote.
class Counter : public StateBehaviour {
 public:
  explicit Counter(std::vector<std::string>& log) : log_(log) {}
  void OnStateEnter(Animator&) override { log_.push_back("enter"); }
  void OnStateExit(Animator&) override { log_.push_back("exit"); }

 private:
  std::vector<std::string>& log_;
};

// Idle and Attack switch on a bool, and a trigger leads to Hit through a transition with an empty
// source name. Hit has no condition for leaving, so it falls back to Idle on the next step.
std::shared_ptr<AnimatorController> AttackMachine(std::vector<std::string>& hooks) {
  auto swing = std::make_shared<AnimationClip>(AnimationClip{"Swing", 1.0f, true, {{0.2f, "Attack"}, {0.5f, "Swing"}}});
  auto c = std::make_shared<AnimatorController>();
  c->defaultState = "Idle";
  c->states.push_back({"Idle", nullptr, 1.0f, "", {}});
  c->states.push_back({"Attack", swing, 1.0f, "", {[&hooks] { return std::make_unique<Counter>(hooks); }}});
  c->transitions.push_back({"Idle", "Attack", {{"Attack", AnimatorCondition::Op::IsTrue, 0}}, -1});
  c->transitions.push_back({"Attack", "Idle", {{"Attack", AnimatorCondition::Op::IsFalse, 0}}, -1});
  c->transitions.push_back({"", "Hit", {{"GetHit", AnimatorCondition::Op::Trigger, 0}}, -1});
  c->states.push_back({"Hit", nullptr, 1.0f, "", {}});
  c->transitions.push_back({"Hit", "Idle", {}, 0.0f});
  c->clips.push_back(swing);
  return c;
}

}  // namespace

TEST(Animator, AttackClipCallsAttackThenSwingEachLoopWhileTheBoolHolds) {
  Scene scene;
  SceneObject* o = scene.CreateObject("unit");
  auto* animator = o->AddComponent<Animator>();
  auto* log = o->AddComponent<EventLog>();
  std::vector<std::string> hooks;
  animator->SetController(AttackMachine(hooks));
  animator->Advance(0.1f);
  EXPECT_TRUE(log->calls.empty());
  animator->SetBool("Attack", true);
  // Twenty steps of 0.1 make two loops of the one-second clip, with events due at about 0.2, 0.5,
  // 1.2 and 1.5 seconds. The next would be due at 2.2, so small rounding errors in the sum do not
  // change the list.
  for (int i = 0; i < 20; ++i) animator->Advance(0.1f);  // two seconds of swinging
  EXPECT_EQ(log->calls, (std::vector<std::string>{"Attack", "Swing", "Attack", "Swing"}));
  animator->SetBool("Attack", false);
  animator->Advance(0.1f);
  EXPECT_EQ(animator->CurrentState(), "Idle");
  EXPECT_EQ(hooks, (std::vector<std::string>{"enter", "exit"}));
}

TEST(Animator, TriggerIsConsumedByTheTransitionItFires) {
  Scene scene;
  auto* animator = scene.CreateObject("unit")->AddComponent<Animator>();
  std::vector<std::string> hooks;
  animator->SetController(AttackMachine(hooks));
  animator->SetTrigger("GetHit");
  animator->Advance(0.01f);
  EXPECT_EQ(animator->CurrentState(), "Hit");
  // A trigger left set could fire the same transition again. The count checked at the end stays at
  // 1, so using up the trigger does not lower it.
  EXPECT_FALSE(animator->IsTriggerSet("GetHit"));
  animator->Advance(0.01f);
  EXPECT_EQ(animator->CurrentState(), "Idle");
  EXPECT_EQ(animator->TriggerCount("GetHit"), 1);
}
