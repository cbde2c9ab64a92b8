// The limbs of the demo's units: posed only while a camera draws, and the attack swing brings the
// tool down through the clip's hit window.
#include <gtest/gtest.h>

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "app/LevelLoader.h"
#include "app/LevelModels.h"
#include "app/autoplay/AutoPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"
#include "player/CameraOrbit.h"
#include "player/Player.h"
#include "player/UnitClips.h"

// kAttackAt is where the tool is still raised, above 150, and kSwingAt is where it has come down,
// below 45. The test fixes only these bounds, so the curve between them can be retuned freely.
TEST(UnitLook, TheSwingIsOverheadBeforeTheHitWindowAndDownAfterItAndLoopsSmoothly) {
  const float up = UnitLook::SwingAngle(UnitClips::kAttackAt);
  const float down = UnitLook::SwingAngle(UnitClips::kSwingAt);
  EXPECT_GT(up, 150.0f);
  EXPECT_LT(down, 45.0f);
  // Samples a hair before the clip's end, because a time at or past the end wraps round and would
  // compare the start with itself. A difference under 1 means no visible jump when the clip
  // repeats.
  EXPECT_NEAR(UnitLook::SwingAngle(0.0f), UnitLook::SwingAngle(UnitClips::kAttackLength - 1e-4f), 1.0f);
  // Past the clip's end it goes round again; times before it start as at its start.
  EXPECT_NEAR(UnitLook::SwingAngle(UnitClips::kAttackLength + UnitClips::kAttackAt), up, 1e-3f);
  EXPECT_EQ(UnitLook::SwingAngle(-1.0f), UnitLook::SwingAngle(0.0f));
}

TEST(UnitLook, HeadlessTheCharacterChopsWithItsLimbsLeftAlone) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  // The log level and the preferences are process-wide. A destructor puts them back even when a
  // failing ASSERT leaves the test early, so later tests do not inherit them.
  struct Back {
    ~Back() {
      engine::Log::SetMinimumLevel(engine::LogLevel::Info);
      engine::SetPrefs(nullptr);
    }
  } back;
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  const LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  // The list of planets is static and can still hold entries from an earlier test in the same
  // process.
  Hexsphere::planetInstances.clear();
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  engine::Scene scene(level.sceneName);
  BuildLevel(scene, level);
  AutoPlayer bot(scene);
  bot.SetOutput([](const std::string&) {});
  for (CameraOrbit* orbit : scene.FindAll<CameraOrbit>()) orbit->steerWithView = false;
  auto* look = scene.FindFirst<Player>()->Object().GetComponentInChildren<UnitLook>();
  ASSERT_NE(look, nullptr);
  int attacking = 0;
  // At most 1200 frames, which is 20 s of game time. The 30 attack frames are a total and need not
  // be consecutive.
  for (int frame = 0; frame < 60 * 20 && attacking < 30; ++frame) {
    scene.Frame(1.0f / 60.0f);
    if (look->animator->CurrentState() == "Attack") ++attacking;
  }
  ASSERT_EQ(attacking, 30) << "the built-in player never chopped";
  // The quaternion takes w first, so this is the identity. Exact equality is meant: a limb that
  // was posed even slightly would differ.
  for (engine::SceneObject* limb : {look->leftArm.Get(), look->rightArm.Get(), look->leftLeg.Get(), look->rightLeg.Get()})
    EXPECT_EQ(limb->GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0)) << limb->Name();
  EXPECT_FALSE(look->axe->ActiveSelf()) << "nothing to show, nothing shown";
}
