// The demo level's models in a window: the character swings the axe it holds while it chops, every
// kind of thing the level shows has a model of its own, the planet's far side is skipped, and the
// sun casts a shadow map. With HEXPLANET_SHOT_DIR set, the frames are also written there as PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <glm/geometric.hpp>

#include "app/LevelLoader.h"
#include "app/LevelModels.h"
#include "app/autoplay/AutoPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/render/Display.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Environment.h"
#include "engine/visual/MeshRenderer.h"
#include "planet/Hexsphere.h"
#include "player/CameraOrbit.h"
#include "player/Player.h"

namespace {

void Shot(engine::Display& display, const std::string& name) {
  const char* dir = std::getenv("HEXPLANET_SHOT_DIR");
  if (!dir || !*dir) return;
  std::string error;
  EXPECT_TRUE(display.SaveScreenshot(std::string(dir) + "/" + name + ".png", error)) << error;
}

/// The object of that name, shown or not (machines and NPCs wait on closed tiles).
engine::SceneObject* Named(const engine::Scene& scene, const std::string& name) {
  for (engine::SceneObject* o : scene.AllObjects())
    if (o->Name() == name) return o;
  return nullptr;
}

float RaisedDegrees(const engine::SceneObject& arm) {
  // Hanging, the arm points down its parent's -y; the angle it is turned forward from there.
  const glm::vec3 along = arm.GetTransform().LocalRotation() * glm::vec3(0, -1, 0);
  return glm::degrees(std::atan2(along.z, -along.y));
}

}  // namespace

TEST(Window, TheCharacterSwingsTheAxeItHoldsWhileItChopsAndEveryKindHasAModel) {
  engine::Display display;
  engine::DisplayOptions options;
  const char* driver = std::getenv("HEXPLANET_TEST_VIDEODRIVER");
  options.offscreen = !(driver && std::string(driver) == "x11");
  std::string error;
  if (!display.Open(options, error)) GTEST_SKIP() << "no display to test on: " << error;
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  struct Back {
    ~Back() {
      engine::Log::SetMinimumLevel(engine::LogLevel::Info);
      engine::SetPrefs(nullptr);
    }
  } back;
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  const LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  Hexsphere::planetInstances.clear();
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  engine::Scene scene(level.sceneName);
  BuildLevel(scene, level);
  AutoPlayer bot(scene);
  bot.SetOutput([](const std::string&) {});
  for (CameraOrbit* orbit : scene.FindAll<CameraOrbit>()) orbit->steerWithView = false;

  for (const char* name : {"Sawmill model", "Blade", "Kiln model", "Forge model", "Trader model", "Scientist model"})
    EXPECT_NE(Named(scene, name), nullptr) << name;
  int enemies = 0;  // a look with a sword and no other tool
  for (engine::SceneObject* o : scene.AllObjects())
    if (auto* look = o->GetComponent<UnitLook>(); look && look->sword && !look->axe) ++enemies;
  EXPECT_EQ(enemies, 2);
  auto* solid = scene.FindFirst<engine::SolidSphere>();
  ASSERT_NE(solid, nullptr);
  EXPECT_GT(solid->radius, 10.0f);
  scene.Frame(1.0f / 60.0f);  // the camera takes its place
  display.RenderFrame(scene);
  Shot(display, "start");
  const engine::RenderStats& stats = display.Renderer().Stats();
  EXPECT_TRUE(stats.shadows);
  EXPECT_GT(stats.shadowCasters, 0u);
  EXPECT_GT(stats.hiddenMeshes, 0u) << "tiles behind the planet are skipped";

  Player* player = scene.FindFirst<Player>();
  ASSERT_NE(player, nullptr);
  auto* look = player->Object().GetComponentInChildren<UnitLook>();
  ASSERT_NE(look, nullptr);
  engine::Animator* animator = look->animator.Get();
  ASSERT_NE(animator, nullptr);
  // The built-in player walks to the first tree and chops; frames are drawn only once it does.
  int frame = 0;
  for (; frame < 60 * 30 && animator->CurrentState() != "Attack"; ++frame) scene.Frame(1.0f / 60.0f);
  ASSERT_EQ(animator->CurrentState(), "Attack") << "the built-in player never chopped";
  float lowest = 1e9f, highest = -1e9f;
  bool axeShown = false, othersShown = false;
  for (int i = 0; i < 60 && animator->CurrentState() == "Attack"; ++i) {
    scene.Frame(1.0f / 60.0f);
    display.RenderFrame(scene);
    const float raised = RaisedDegrees(*look->rightArm.Get());
    lowest = std::min(lowest, raised);
    highest = std::max(highest, raised);
    axeShown = axeShown || look->axe->ActiveInHierarchy();
    othersShown = othersShown || look->pick->ActiveInHierarchy() || look->sword->ActiveInHierarchy();
  }
  EXPECT_TRUE(axeShown) << "the axe shows in the hand while chopping";
  EXPECT_FALSE(othersShown);
  EXPECT_GT(highest, 120.0f) << "lifted over the head";
  EXPECT_LT(lowest, 50.0f) << "and brought down";

  // Close up beside the character, then over each machine.
  if (auto* orbit = player->GetComponent<CameraOrbit>()) {
    orbit->distance = orbit->minDistance;
    orbit->pitch = 30.0f;
    orbit->yaw = 70.0f;
  }
  for (int i = 0; i < 40; ++i) {
    scene.Frame(1.0f / 60.0f);
    display.RenderFrame(scene);
  }
  Shot(display, "chopping");
  engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  for (const char* name : {"Sawmill", "Kiln", "Forge", "Scientist", "Trader"}) {
    engine::SceneObject* machine = Named(scene, name);
    ASSERT_NE(machine, nullptr) << name;
    const engine::Transform& t = machine->GetTransform();
    scene.Frame(1.0f / 60.0f);
    camera->GetTransform().SetPosition(t.Position() + t.Up() * 3.0f + t.Forward() * 4.5f);
    camera->GetTransform().LookAt(t.Position() + t.Up() * 0.6f, t.Up());
    display.RenderFrame(scene);
    Shot(display, name);
  }
}
