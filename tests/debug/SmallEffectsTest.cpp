// The climber's effect spawns and the two animation state hooks.
#include <memory>

#include <gtest/gtest.h>

#include "debug/AnimationClimber.h"
#include "debug/BoolOperator2.h"
#include "debug/ResetTimer.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Scene.h"

namespace {

// The effect is never spawned by a direct call here: the event names in the clip are all that
// reaches the component. Ten frames of 0.1 s cover the one-second clip, so the events at 0.25 and
// 0.75 s both fall inside it.
TEST(AnimationClimber, ClipEventsSpawnTheEffectAtTheirPointsUnrotatedAndWithoutParent) {
  engine::Scene scene("Level_1");
  engine::SceneObject* climber = scene.CreateObject("Climber");
  engine::SceneObject* wood = scene.CreateObject("WoodPoint", &climber->GetTransform());
  engine::SceneObject* plank = scene.CreateObject("PlankPoint", &climber->GetTransform());
  // Moving and turning the parent sets world and local values apart. The wood point lands at (1,
  // 2, 0), since a turn about Y leaves its offset alone, and the plank point near (3.52, 0, 1.62).
  // A puff that took over the climber's rotation would show an angle of 1 radian.
  climber->GetTransform().SetPosition({1, 0, 0});
  climber->GetTransform().SetRotation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
  wood->GetTransform().SetLocalPosition({0, 2, 0});
  plank->GetTransform().SetLocalPosition({0, 0, 3});

  auto* effects = climber->AddComponent<AnimationClimber>();
  effects->spawnWoodEffect = wood;
  effects->spawnPlankEffect = plank;
  effects->effect = engine::Template("Puff", [](engine::SceneObject&) {});

  auto clip = std::make_shared<engine::AnimationClip>(
      engine::AnimationClip{"Work", 1.0f, false, {{0.25f, "SpawnWoodEffect"}, {0.75f, "SpawnPlankEffect"}}});
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->defaultState = "Work";
  controller->states.push_back({"Work", clip, 1.0f, "", {}});
  controller->clips.push_back(clip);
  auto* animator = climber->AddComponent<engine::Animator>();
  animator->SetController(controller);
  for (int i = 0; i < 10; ++i) scene.Frame(0.1f);

  std::vector<engine::SceneObject*> puffs;
  for (engine::SceneObject* o : scene.AllObjects())
    if (o->Name() == "Puff") puffs.push_back(o);
  // Stops the test on a mismatch, because the loop below indexes both entries. It also takes the
  // first as the wood puff, so AllObjects must list them in spawn order.
  ASSERT_EQ(puffs.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const glm::vec3 expected = (i == 0 ? wood : plank)->GetTransform().Position();
    EXPECT_NEAR(glm::distance(puffs[i]->GetTransform().Position(), expected), 0.0f, 1e-5f);
    EXPECT_EQ(puffs[i]->Parent(), nullptr);
    EXPECT_NEAR(glm::angle(puffs[i]->GetTransform().Rotation()), 0.0f, 1e-5f);
  }
}

/// Idle → Climb while "Climb" holds; the climb state carries the two hooks.
std::shared_ptr<engine::AnimatorController> ClimbMachine(bool status) {
  auto c = std::make_shared<engine::AnimatorController>();
  c->defaultState = "Idle";
  c->states.push_back({"Idle", nullptr, 1.0f, "", {}});
  // The hooks are given as factories, each call building a new object. `status` is captured by
  // value because the controller outlives this function's parameter.
  c->states.push_back({"Climb", nullptr, 1.0f, "", {
      [] {
        auto t = std::make_unique<ResetTimer>();
        t->timerName = "ClimbTime";
        return t;
      },
      [status] {
        auto b = std::make_unique<BoolOperator2>();
        b->boolName = "Locked";
        b->status = status;
        return b;
      }}});
  // Both transitions read the same bool in opposite senses, so setting "Climb" is enough to drive
  // the machine either way.
  c->transitions.push_back({"Idle", "Climb", {{"Climb", engine::AnimatorCondition::Op::IsTrue, 0}}, -1});
  c->transitions.push_back({"Climb", "Idle", {{"Climb", engine::AnimatorCondition::Op::IsFalse, 0}}, -1});
  return c;
}

TEST(AnimationStateHooks, TimerCountsTheStateTimeAndResetsOnExit) {
  engine::Scene scene("Level_1");
  auto* animator = scene.CreateObject("Unit")->AddComponent<engine::Animator>();
  animator->SetController(ClimbMachine(true));
  animator->SetBool("Climb", true);
  for (int i = 0; i < 15; ++i) scene.Frame(0.1f);
  EXPECT_EQ(animator->CurrentState(), "Climb");
  // Fifteen frames make 1.5 s; the tolerance allows for one frame, such as the one that enters the
  // state, not being counted. The step measured next has no such leeway.
  EXPECT_NEAR(animator->GetFloat("ClimbTime"), 1.5f, 0.11f);
  const float before = animator->GetFloat("ClimbTime");
  scene.Frame(0.1f);
  EXPECT_NEAR(animator->GetFloat("ClimbTime") - before, 0.1f, 1e-5f);
  animator->SetBool("Climb", false);
  scene.Frame(0.1f);
  EXPECT_EQ(animator->CurrentState(), "Idle");
  EXPECT_EQ(animator->GetFloat("ClimbTime"), 0.0f);
}

TEST(AnimationStateHooks, BoolIsHeldAtTheNegatedStatusEveryFrame) {
  for (bool status : {false, true}) {
    engine::Scene scene("Level_1");
    auto* animator = scene.CreateObject("Unit")->AddComponent<engine::Animator>();
    animator->SetController(ClimbMachine(status));
    // Starts at the value the hook must change, so the first check cannot pass on an untouched
    // bool.
    animator->SetBool("Locked", status);
    animator->SetBool("Climb", true);
    scene.Frame(0.1f);
    EXPECT_EQ(animator->GetBool("Locked"), !status);
    animator->SetBool("Locked", status);  // someone else flips it back
    scene.Frame(0.1f);
    EXPECT_EQ(animator->GetBool("Locked"), !status) << "status " << status;
  }
}

}  // namespace
