// Small scenes for the crafting tests: stations with pop-up anchors, station views, the two
// shared menus, a manual clock and an in-memory settings store.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Haptics.h"
#include "crafting/CraftMenus.h"
#include "crafting/CraftStationView.h"
#include "crafting/MultiCraftButton.h"
#include "crafting/ResourceCraftMachine.h"
#include "crafting/ResourceCraftStation.h"
#include "crafting/ResourceCraftStationMenuView.h"
#include "crafting/WeaponCraftMachine.h"
#include "crafting/WeaponCraftStation.h"
#include "crafting/WeaponCraftStationMenuView.h"
#include "engine/assets/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/services/HapticsService.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/visual/Button.h"
#include "engine/visual/Slider.h"

namespace crafting_test {

// 2025-01-01 in ticks; any fixed instant will do.
inline constexpr engine::Ticks kStartTicks = 638712864000000000LL;

inline engine::Template PopupTemplate() {
  return engine::Template("Popup", [](engine::SceneObject& root) {
    root.AddComponent<engine::TextLabel>();
    root.AddComponent<engine::SpriteRenderer>();
  });
}

/// A station view: an icon child and a progress child with its bar and count text.
inline engine::Template ViewTemplate() {
  return engine::Template("StationView", [](engine::SceneObject& root) {
    auto* view = root.AddComponent<CraftStationView>();
    engine::SceneObject* icon = root.GetScene().CreateObject("Icon", &root.GetTransform());
    view->resourceIcon = icon->AddComponent<engine::SpriteRenderer>();
    engine::SceneObject* bar = root.GetScene().CreateObject("Progress", &root.GetTransform());
    auto* progress = bar->AddComponent<Progress>();
    progress->progressBar = bar->AddComponent<engine::Slider>();
    progress->countTaskText = bar->AddComponent<engine::TextLabel>();
    view->progress = progress;
  });
}

/// A slot: a text and an image on one object.
inline engine::SceneObject* MakeSlot(engine::Scene& scene, const std::string& name, engine::Transform* parent) {
  engine::SceneObject* slot = scene.CreateObject(name, parent);
  slot->AddComponent<engine::TextLabel>();
  slot->AddComponent<engine::SpriteRenderer>();
  return slot;
}

/// A craft button with one input and one output slot under their row objects.
inline MultiCraftButton* MakeMultiButton(engine::Scene& scene, const std::string& name, engine::Transform* parent) {
  engine::SceneObject* object = scene.CreateObject(name, parent);
  auto* button = object->AddComponent<MultiCraftButton>();
  button->button = object->AddComponent<engine::Button>();
  engine::SceneObject* inputs = scene.CreateObject("Inputs", &object->GetTransform());
  engine::SceneObject* outputs = scene.CreateObject("Outputs", &object->GetTransform());
  button->input = MakeSlot(scene, "In", &inputs->GetTransform());
  button->output = MakeSlot(scene, "Out", &outputs->GetTransform());
  return button;
}

inline std::shared_ptr<engine::Sprite> RegisterSprite(const std::string& path) {
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->name = path;
  engine::Assets::Register<engine::Sprite>(path, sprite);
  return sprite;
}

template <class Station>
Station* MakeStation(engine::Scene& scene, const std::string& name) {
  engine::SceneObject* object = scene.CreateObject(name);
  auto* station = object->AddComponent<Station>();
  station->spawnPointOutputResource = scene.CreateObject("Spawn", &object->GetTransform());
  station->spawnPointOutputResource->GetTransform().SetLocalPosition({0, 2, 0});
  station->outputResourcePrefab = PopupTemplate();
  return station;
}

/// The settings store, the clock, haptics, icons and the two shared menus of every test.
class CraftFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    store = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store.get());
    engine::Time::SetClock(&clock);
    engine::HapticsService::SetCurrent(&haptics);
    for (const char* path : {"Sprites/Resources/Wood", "Sprites/Resources/Stone", "Sprites/Resources/Plank",
                             "Sprites/Weapons/Axe_2", "Sprites/Weapons/Axe_3", "Sprites/Weapons/Axe_4"})
      RegisterSprite(path);
    scene = std::make_unique<engine::Scene>("Level1");
    BuildMenus(*scene);
  }
  void TearDown() override {
    CraftMenus::Register(nullptr, nullptr);
    scene.reset();
    engine::Assets::Clear();
    engine::HapticsService::SetCurrent(nullptr);
    engine::Time::SetClock(nullptr);
    engine::SetPrefs(nullptr);
  }

  /// The interface root's part: both menus made active (so their parts are created), then hidden.
  void BuildMenus(engine::Scene& target) {
    target.Build([&] {
      target.CreateObject("Haptics")->AddComponent<Haptics>();
      engine::SceneObject* r = target.CreateObject("ResourceMenu");
      resourceMenu = r->AddComponent<ResourceCraftStationMenuView>();
      resourceMenu->minimalCraftButton = MakeMultiButton(target, "Minimal", &r->GetTransform());
      resourceMenu->maximalCraftButton = MakeMultiButton(target, "Maximal", &r->GetTransform());
      engine::SceneObject* w = target.CreateObject("WeaponMenu");
      weaponMenu = w->AddComponent<WeaponCraftStationMenuView>();
      weaponMenu->multiCraftButton = MakeMultiButton(target, "Craft", &w->GetTransform());
    });
    target.Frame(0.0f);  // the buttons start and hook their interface buttons
    resourceMenu->SetVisibility(false);
    weaponMenu->SetVisibility(false);
    CraftMenus::Register(resourceMenu, weaponMenu);
  }

  /// A fresh scene, as after a restart (menus rebuilt; the store and the clock stay).
  void Restart() {
    CraftMenus::Register(nullptr, nullptr);
    scene.reset();
    scene = std::make_unique<engine::Scene>("Level1");
    BuildMenus(*scene);
  }

  /// Runs frames of `dt` until `done` holds or `maxFrames` pass; returns the frames run.
  template <class F>
  int RunUntil(F&& done, float dt, int maxFrames = 10000) {
    int frames = 0;
    while (!done() && frames < maxFrames) {
      scene->Frame(dt);
      ++frames;
    }
    return frames;
  }
  void RunSeconds(float seconds, float dt = 0.01f) {
    for (float t = 0; t < seconds; t += dt) scene->Frame(dt);
  }

  std::unique_ptr<engine::SettingsStore> store;
  engine::ManualClock clock{kStartTicks};
  engine::NoHaptics haptics;
  std::unique_ptr<engine::Scene> scene;
  ResourceCraftStationMenuView* resourceMenu = nullptr;
  WeaponCraftStationMenuView* weaponMenu = nullptr;
};

}  // namespace crafting_test
