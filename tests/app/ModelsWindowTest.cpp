// The demo level's models in a window: the character swings the axe it holds while it chops, every
// kind of thing the level shows has a model of its own, the planet's far side is skipped, and the
// sun casts a shadow map. With HEXPLANET_SHOT_DIR set, the frames are also written there as PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
#include "engine/visual/Primitives.h"
#include "planet/Hexsphere.h"
#include "player/CameraOrbit.h"
#include "player/Player.h"
#include "support/TestDisplay.h"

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
  OPEN_TEST_DISPLAY_OR_SKIP(display);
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
  // Close up on the character's right, the side the tool is swung on.
  if (auto* orbit = player->GetComponent<CameraOrbit>()) {
    orbit->distance = orbit->minDistance;
    orbit->pitch = 30.0f;
    orbit->yaw = -80.0f;
  }
  float lowest = 1e9f, highest = -1e9f;
  bool axeShown = false, othersShown = false, shot = false;
  for (int i = 0; i < 60 && animator->CurrentState() == "Attack"; ++i) {
    scene.Frame(1.0f / 60.0f);
    display.RenderFrame(scene);
    const float raised = RaisedDegrees(*look->rightArm.Get());
    if (!shot && i > 20 && raised > 100.0f) {
      Shot(display, "chopping");
      shot = true;
    }
    lowest = std::min(lowest, raised);
    highest = std::max(highest, raised);
    axeShown = axeShown || look->axe->ActiveInHierarchy();
    othersShown = othersShown || look->pick->ActiveInHierarchy() || look->sword->ActiveInHierarchy();
  }
  EXPECT_TRUE(axeShown) << "the axe shows in the hand while chopping";
  EXPECT_FALSE(othersShown);
  EXPECT_GT(highest, 120.0f) << "lifted over the head";
  EXPECT_LT(lowest, 50.0f) << "and brought down";

  // Over each machine and NPC.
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

// Every model on a flat field under the sun: each is drawn where it stands, and the ground on the
// side away from the sun lies in its shadow.
TEST(Window, EveryModelStandsLitAndCastsAShadowOnTheGround) {
  engine::Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  engine::Scene scene("gallery");
  engine::Primitives::AddPart(*scene.CreateObject("Field"), "Ground", engine::Primitives::Box(), {0.55f, 0.75f, 0.4f},
                              {0, -0.05f, 0}, {40, 0.1f, 40});
  auto* env = scene.CreateObject("Environment")->AddComponent<engine::Environment>();
  env->sunFromView = {1.0f, 1.2f, 0.0f};  // from the right: shadows fall to the left of each model
  std::vector<engine::SceneObject*> placed;
  auto place = [&](const std::string& name, float x, float z) {
    engine::SceneObject* o = scene.CreateObject(name);
    o->GetTransform().SetPosition({x, 0, z});
    placed.push_back(o);
    return o;
  };
  float x = -7.5f;
  for (SourceModel m : {SourceModel::Tree, SourceModel::Rock, SourceModel::Gem, SourceModel::Cactus, SourceModel::Iron})
    AddSourceModel(*place("source", x += 1.5f, 2.5f), m,
                   m == SourceModel::Gem ? ResourceType::BlueGem : m == SourceModel::Rock ? ResourceType::Stone
                                                                 : m == SourceModel::Iron ? ResourceType::Iron
                                                                 : m == SourceModel::Cactus ? ResourceType::Cactus
                                                                                            : ResourceType::Wood);
  AddSourceModel(*place("red gem", x += 1.5f, 2.5f), SourceModel::Gem, ResourceType::RedGem);
  AddSourceModel(*place("green gem", x += 1.5f, 2.5f), SourceModel::Gem, ResourceType::GreenGem);
  x = -6.0f;
  for (MachineModel m : {MachineModel::Sawmill, MachineModel::Kiln, MachineModel::Forge})
    AddMachineModel(*place("machine", x += 2.5f, -1.0f), m);
  AddNpcModel(*place("trader", 4.0f, -1.0f), NpcModel::Trader);
  AddNpcModel(*place("scientist", 5.8f, -1.0f), NpcModel::Scientist);
  engine::SceneObject* hero = place("character", -5.5f, -1.0f);
  engine::SceneObject* heroModel = scene.CreateObject("character model", &hero->GetTransform());
  heroModel->GetTransform().SetLocalPosition({0, 1, 0});
  AddCharacterModel(*heroModel);
  heroModel->GetComponent<UnitLook>()->axe->SetActive(true);
  engine::SceneObject* foe = place("enemy", -7.0f, -1.0f);
  engine::SceneObject* foeModel = scene.CreateObject("enemy model", &foe->GetTransform());
  foeModel->GetTransform().SetLocalPosition({0, 1, 0});
  AddEnemyModel(*foeModel);
  foeModel->GetComponent<UnitLook>()->sword->SetActive(true);

  engine::SceneObject* view = scene.CreateObject("camera");
  auto* camera = view->AddComponent<engine::Camera>();
  view->GetTransform().SetPosition({0, 7, -12});
  view->GetTransform().LookAt({0, 0.5f, 0.5f});
  scene.Frame(1.0f / 60.0f);
  display.RenderFrame(scene);
  Shot(display, "gallery");

  glm::ivec2 size;
  const std::vector<std::uint8_t> rgba = display.ReadFrame(size);
  const auto at = [&](const glm::vec3& world) {
    const glm::vec3 s = camera->WorldToScreenPoint(world);
    const int px = std::clamp(static_cast<int>(s.x), 0, size.x - 1), py = std::clamp(static_cast<int>(s.y), 0, size.y - 1);
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(size.y - 1 - py) * size.x + px) * 4];
    return glm::ivec3(p[0], p[1], p[2]);
  };
  const glm::ivec3 open = at({0, 0, -4.5f});
  for (engine::SceneObject* o : placed) {
    SCOPED_TRACE(o->Name());
    const glm::vec3 foot = o->GetTransform().Position();
    EXPECT_NE(at(foot + glm::vec3(0, 0.45f, 0)), open) << "the model is drawn where it stands";
  }
  // Just left of the tall trader, the field is in its shadow: darker than open field.
  const glm::ivec3 shaded = at({4.0f - 0.75f, 0.0f, -1.0f});
  EXPECT_LT(shaded.g, open.g - 20) << "shadowed " << shaded.g << " against open " << open.g;
}
