/*
 * Runs the attack clip on an animator and checks that its events reach subscribers in order, once
 * per loop, and stop when the attack ends. The second test calls the receiver directly, without an
 * animator, to check the matching of event names and unsubscribing.
 */
#include "player/UnitAnimatorEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/scene/Scene.h"
#include "player/UnitClips.h"

using engine::Scene;

TEST(UnitAnimatorEvents, TheAttackClipRaisesAttackThenSwingEachLoopWhileAttackHolds) {
  Scene scene;
  engine::SceneObject* model = scene.CreateObject("model");
  auto* animator = model->AddComponent<engine::Animator>();
  auto* events = model->AddComponent<UnitAnimatorEvents>();
  animator->SetController(UnitClips::Controller());
  std::vector<std::string> log;
  events->SubscribeOnAttack([&] { log.push_back("attack"); });
  events->SubscribeOnSwing([&] { log.push_back("swing"); });
  const float swing = UnitClips::kAttackLength;

  for (int i = 0; i < 30; ++i) scene.Frame(0.02f);
  EXPECT_TRUE(log.empty());
  animator->SetBool("Attack", true);
  // Two whole loops and two spare frames, enough for the second swing to be raised but not a third
  // attack.
  for (int i = 0; i < static_cast<int>(2 * swing / 0.02f) + 2; ++i) scene.Frame(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"attack", "swing", "attack", "swing"}));
  animator->SetBool("Attack", false);
  log.clear();
  for (int i = 0; i < 100; ++i) scene.Frame(0.02f);
  EXPECT_TRUE(log.empty());
}

TEST(UnitAnimatorEvents, RaisesNothingWithoutSubscribersAndIgnoresOtherMethods) {
  Scene scene;
  auto* events = scene.CreateObject("model")->AddComponent<UnitAnimatorEvents>();
  events->Attack();  // nobody listens: nothing to do, nothing breaks
  int steps = 0;
  // Kept in a variable because the same callback is needed again to unsubscribe.
  auto count = engine::Callback<>([&] { ++steps; });
  events->SubscribeOnStep(count);
  events->OnAnimationEvent("Step");
  // A name that merely contains a known one must not match, so the count stays 1.
  events->OnAnimationEvent("Footstep");
  events->UnsubscribeOnStep(count);
  events->Step();
  EXPECT_EQ(steps, 1);
}
