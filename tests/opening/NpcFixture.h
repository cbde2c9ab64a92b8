// A small scene for the NPC tests: the character, the game-over screen, NPCs with their input
// place and condition group, the resource icons and flying templates, and an in-memory store.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/ResourceType.h"
#include "core/SaveStore.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/Button.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "inventory/AnimationResources.h"
#include "inventory/ResourcesHelper.h"
#include "opening/ANpc.h"
#include "opening/ConditionView.h"
#include "opening/GroupConditionView.h"
#include "opening/InputPlace.h"
#include "opening/NpcStore.h"
#include "opening/OpeningFixture.h"
#include "player/Player.h"
#include "ui/GameOverScreen.h"

namespace npctest {

/// Restores the NPCs when it starts, as the game manager does at the end of its start.
class NpcLoader : public engine::Component {
 protected:
  void OnStart() override { NpcStore::LoadNpc(GetScene(), GetScene().Name()); }
};

class NpcFixture : public ::testing::Test {
 protected:
  using R = ResourceType;
  struct Demand {
    R type;
    int target;
  };

  void SetUp() override {
    store = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store.get());
    SaveStore::ForgetUnreadable();
    engine::Assets::Clear();
    ResourcesHelper::ClearCaches();
    for (R type : kAllResourceTypes) {
      const std::string name = ResourceTypeName(type);
      engine::Assets::Register("Sprites/Resources/" + name, std::make_shared<const engine::Sprite>(
                                                                 engine::Sprite{name, {}, {}, engine::Color::White(), {}, {}}));
      engine::Assets::Register("Prefabs/Resources_min/" + name,
                               std::make_shared<const engine::Template>(name + "Copy", [](engine::SceneObject&) {}));
    }
    scene = std::make_unique<engine::Scene>("Level1");
  }
  void TearDown() override {
    scene.reset();
    engine::Assets::Clear();
    ResourcesHelper::ClearCaches();
    SaveStore::ForgetUnreadable();
    engine::SetPrefs(nullptr);
  }

  /// A fresh scene, as after a restart (the store stays).
  void Restart() {
    scene.reset();
    scene = std::make_unique<engine::Scene>("Level1");
    player = nullptr;
    gameOver = nullptr;
  }

  /// The character, a few units away from where NPCs stand.
  void AddPlayer() {
    engine::SceneObject* object = scene->CreateObject("Player");
    object->SetTag("Player");
    object->GetTransform().SetPosition({3.0f, 0.0f, 0.0f});
    player = object->AddComponent<Player>();
  }
  /// The game-over screen with its hidden screen and rate button.
  void AddGameOver() {
    engine::SceneObject* root = scene->CreateObject("GameOver");
    engine::SceneObject* screen = scene->CreateObject("Screen", &root->GetTransform());
    engine::SceneObject* rate = scene->CreateObject("Rate", &screen->GetTransform());
    gameOver = root->AddComponent<GameOverScreen>();
    gameOver->screen = screen;
    gameOver->rate = rate->AddComponent<engine::Button>();
  }

  /// An NPC of kind T with its animator, input place and condition group.
  template <class T>
  T* AddNpc(const std::string& name, const std::vector<Demand>& demands) {
    engine::SceneObject* object = scene->CreateObject(name);
    object->SetTag("NPC");
    auto* npc = object->AddComponent<T>();
    npc->animator = object->AddComponent<engine::Animator>();
    object->AddComponent<InputPlace>();
    engine::SceneObject* group = scene->CreateObject(name + "Group", &object->GetTransform());
    group->GetTransform().SetLocalPosition({0.0f, 2.0f, 0.0f});
    auto* view = group->AddComponent<GroupConditionView>();
    view->conditionViewPrefab = openingtest::ConditionLine();
    npc->groupConditionView = view;
    for (const Demand& d : demands) npc->AddCondition(d.type, d.target);
    return npc;
  }

  void Frame() { scene->Frame(1.0f / 60.0f); }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) Frame();
  }

  /// The deliverer's side of a batch: committed at once, counted when its copy lands.
  void Deliver(ANpc& npc, Condition& condition, int amount) {
    condition.SetActuallyValue(condition.ActuallyValue() + amount);
    AnimationResources::GiveResource(player->GetTransform(), ResourcesHelper::GetResourcePrefab(condition.GetResourceType()).get(),
                                     npc.GetInputPlace()->TargetPosition(), npc.GetInputPlace()->VectorUp(),
                                     [&condition, amount] { Arrive(condition, amount); });
  }
  static void Commit(Condition& condition, int amount) {
    condition.SetActuallyValue(condition.ActuallyValue() + amount);
  }
  static void Arrive(Condition& condition, int amount) {
    condition.CurrentValue().SetValue(condition.CurrentValue().Value() + amount);
  }
  int Count(R type) { return player->GetInventory().GetResourcesByType(type).Value(); }
  bool ScreenShown() const { return gameOver->screen->ActiveSelf(); }
  static bool GroupGone(const ANpc& npc) {
    return !npc.groupConditionView || npc.groupConditionView->Object().IsDestroying();
  }

  std::unique_ptr<engine::SettingsStore> store;
  std::unique_ptr<engine::Scene> scene;
  Player* player = nullptr;
  GameOverScreen* gameOver = nullptr;
};

}  // namespace npctest
