// The demo level drawn in a window while the character chops its first tree: the chips and the
// flash of a hit show on screen, and are gone again once the hits stop; walked up to its sawmill,
// the view turns to it and shows it working. With HEXPLANET_SHOT_DIR
// set, the frames looked at are written there as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/LevelLoader.h"
#include "e2e/Stick.h"
#include "engine/log/Log.h"
#include "engine/render/Display.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "crafting/ResourceCraftStation.h"
#include "crafting/StationMotion.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Flash.h"
#include "engine/visual/MeshRenderer.h"
#include "inventory/ResourceController.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/CameraOrbit.h"
#include "player/Player.h"
#include "player/VirtualCameraController.h"
#include "player/UnitFixture.h"
#include "support/TestDisplay.h"

namespace {

struct Open {
  engine::Display display;
  std::string error;
  bool ok = false;
  Open() {
    ok = OpenTestDisplay(display, error);
  }
};

/// Pixels that differ between two frames of the same size.
int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
    n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24;
  return n;
}

void Keep(engine::Display& display, const std::string& name) {
  if (const char* dir = std::getenv("HEXPLANET_SHOT_DIR")) {
    std::string error;
    EXPECT_TRUE(display.SaveScreenshot(std::string(dir) + "/" + name, error)) << error;
  }
}

/// Shows or hides every object of `name`; returns how many there are.
int ShowAll(engine::Scene& scene, const std::string& name, bool shown) {
  int n = 0;
  for (engine::SceneObject* o : scene.AllObjects())
    if (o->Name() == name) o->SetActive(shown), ++n;
  return n;
}

}  // namespace

TEST(Window, AChopShowsItsChipsAndFlashOnScreen) {
  Open window;
  if (!window.ok) GTEST_SKIP() << "no display to test on: " << window.error;
  engine::Display& display = window.display;
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  struct Back {
    ~Back() {
      engine::Log::SetMinimumLevel(engine::LogLevel::Info);
      engine::SetPrefs(nullptr);
    }
  } back;
  unitfixture::GameAssets assets;
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  Hexsphere::planetInstances.clear();
  const LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  engine::Scene scene(level.sceneName);
  BuildLevel(scene, level);
  // Frames on the way are only marked drawn (as a window would): drawing each would take long.
  const auto step = [&] {
    engine::Camera::Main()->MarkDrawn();
    scene.Frame(1.0f / 60.0f);
  };
  const auto frame = [&] {
    scene.Frame(1.0f / 60.0f);
    display.RenderFrame(scene);
  };
  frame();
  Player& hero = *scene.FindFirst<Player>();
  Stick stick(*scene.FindFirst<engine::Joystick>(), hero.GetTransform());
  // Seen from the side, so the tree does not stand between the camera and the character.
  auto* orbit = hero.GetComponent<CameraOrbit>();
  orbit->steerWithView = false;  // the stick below is meant in the character's frame
  orbit->Orbit(100.0f, -10.0f);
  const Hexsphere& planet = *scene.FindFirst<Hexsphere>();
  ResourceController* tree = planet.tiles.at(19)->Object().GetComponentInChildren<ResourceController>();
  ASSERT_NE(tree, nullptr);
  auto wood = [&] { return hero.GetInventory().GetResourcesByType(ResourceType::Wood).Value(); };
  for (int i = 0; i < 60 * 20 && wood() == 0; ++i) {
    stick.Toward(tree->GetTransform().Position());
    step();
  }
  stick.Release();
  ASSERT_GT(wood(), 0) << "the character never chopped the tree";
  for (int i = 0; i < 6; ++i) frame();  // the chips are on their way out

  // The same frame drawn with and without the chips, then without the flash: each shows.
  glm::ivec2 size;
  const std::vector<std::uint8_t> all = display.ReadFrame(size);
  Keep(display, "hit.png");
  ASSERT_GT(ShowAll(scene, "Particle", false), 0);
  display.RenderFrame(scene);
  const std::vector<std::uint8_t> noChips = display.ReadFrame(size);
  ASSERT_GT(ShowAll(scene, engine::Flash::kShellName, false), 0);
  display.RenderFrame(scene);
  const std::vector<std::uint8_t> plain = display.ReadFrame(size);
  Keep(display, "hit-plain.png");
  EXPECT_GT(Differing(all, noChips), 40) << "the chips show";
  EXPECT_GT(Differing(noChips, plain), 40) << "the flash shows";
  ShowAll(scene, "Particle", true);
  ShowAll(scene, engine::Flash::kShellName, true);
  for (int i = 0; i < 6; ++i) frame();
  Keep(display, "hit-later.png");

  // Walked away from the tree the hits stop, and a moment later nothing of them is left.
  const glm::vec3 at = hero.GetTransform().Position();
  const glm::vec3 away = at + (at - tree->GetTransform().Position()) * 4.0f;
  for (int i = 0; i < 60; ++i) {
    stick.Toward(away);
    step();
  }
  stick.Release();
  for (int i = 0; i < 60; ++i) step();
  EXPECT_EQ(ShowAll(scene, "Particle", true), 0);
  EXPECT_EQ(ShowAll(scene, engine::Flash::kShellName, true), 0);
}

TEST(Window, ASawmillThatTurnsTheViewIsSeenWorking) {
  Open window;
  if (!window.ok) GTEST_SKIP() << "no display to test on: " << window.error;
  engine::Display& display = window.display;
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  struct Back {
    ~Back() {
      engine::Log::SetMinimumLevel(engine::LogLevel::Info);
      engine::SetPrefs(nullptr);
    }
  } back;
  unitfixture::GameAssets assets;
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  Hexsphere::planetInstances.clear();
  // The demo with its sawmill turning the view as well.
  LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  for (auto& machine : level.json["craftMachines"])
    if (machine["name"] == "Sawmill") machine["camera"] = true;
  engine::Scene scene(level.sceneName);
  BuildLevel(scene, level);
  // Frames on the way are only marked drawn (as a window would): drawing each would take long.
  const auto step = [&] {
    engine::Camera::Main()->MarkDrawn();
    scene.Frame(1.0f / 60.0f);
  };
  const auto frame = [&] {
    scene.Frame(1.0f / 60.0f);
    display.RenderFrame(scene);
  };
  frame();
  Player& hero = *scene.FindFirst<Player>();
  hero.GetComponent<CameraOrbit>()->steerWithView = false;  // the stick below is meant in the character's frame
  Stick stick(*scene.FindFirst<engine::Joystick>(), hero.GetTransform());
  ResourceCraftStation* sawmill = nullptr;
  for (ResourceCraftStation* s : scene.FindAll<ResourceCraftStation>())
    if (s->Name() == "Sawmill") sawmill = s;
  ASSERT_NE(sawmill, nullptr);
  engine::VirtualCamera* its = sawmill->GetComponent<VirtualCameraController>()->VirtualCamera();
  const engine::CameraBrain& brain = *engine::Camera::Main()->GetComponent<engine::CameraBrain>();
  for (int i = 0; i < 60 * 20 && brain.Live() != its; ++i) {
    stick.Toward(sawmill->GetTransform().Position());
    step();
  }
  stick.Release();
  ASSERT_EQ(brain.Live(), its) << "the view never turned to the sawmill";
  for (int i = 0; i < 89; ++i) step();  // the blend is over
  frame();
  Keep(display, "sawmill-view.png");
  glm::ivec2 size;
  display.ReadFrame(size);
  const engine::Transform& at = sawmill->GetTransform();
  const glm::vec3 seen = engine::Camera::Main()->WorldToScreenPoint(at.Position() + at.Up() * its->lookAtHeight);
  EXPECT_NEAR(seen.x, size.x * 0.5f, size.x * 0.05f) << "the sawmill is in the middle of the view";
  EXPECT_NEAR(seen.y, size.y * 0.5f, size.y * 0.05f);

  // Working, the saw's body is seen in two places a quarter stroke apart.
  ASSERT_TRUE(sawmill->AddToWork({{ResourceType::Wood, 4}}));
  auto* motion = sawmill->GetComponent<StationMotion>();
  ASSERT_NE(motion, nullptr);
  if (motion->body->GetComponentsInChildren<engine::MeshRenderer>().empty())
    GTEST_SKIP() << "the sawmill has no model to watch";
  for (int i = 0; i < 60 && motion->Phase() < 0.08f; ++i) frame();
  const std::vector<std::uint8_t> one = display.ReadFrame(size);
  Keep(display, "sawmill-working.png");
  for (int i = 0; i < 60 && motion->Phase() < 0.16f; ++i) frame();
  const std::vector<std::uint8_t> other = display.ReadFrame(size);
  EXPECT_GT(Differing(one, other), 200) << "the saw moves";
}
