/*
 * Plays a clip whose events at 0.25 and 0.75 name EnableCollider and DisableCollider, and checks
 * after frames ending at 0.1, 0.3 and 0.8 s that the controller beside the animator opens the box
 * and closes it again. The box starts disabled, so opening it must come from the first event.
 */
#include "combat/WeaponController.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/scene/Scene.h"

TEST(WeaponController, ClipEventsOpenAndCloseItsBox) {
  engine::Scene scene;
  engine::SceneObject* o = scene.CreateObject("club");
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetTrigger(true);
  box->SetEnabled(false);
  o->AddComponent<WeaponController>();
  auto* animator = o->AddComponent<engine::Animator>();
  auto clip = std::make_shared<engine::AnimationClip>(
      engine::AnimationClip{"Hit", 1.0f, true, {{0.25f, "EnableCollider"}, {0.75f, "DisableCollider"}}});
  auto machine = std::make_shared<engine::AnimatorController>();
  machine->defaultState = "Hit";
  machine->states.push_back({"Hit", clip, 1.0f, "", {}});
  machine->clips.push_back(clip);
  animator->SetController(machine);
  scene.Frame(0.1f);
  EXPECT_FALSE(box->Enabled());
  scene.Frame(0.2f);  // 0.3 s in
  EXPECT_TRUE(box->Enabled());
  scene.Frame(0.5f);  // 0.8 s in
  EXPECT_FALSE(box->Enabled());
}
