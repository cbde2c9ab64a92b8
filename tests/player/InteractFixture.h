// The character on flat ground among the things its locator zone reacts to: resource sources,
// input places with their conditions, and the small flying copies of every resource.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Demanding.h"
#include "core/IInput.h"
#include "engine/assets/Assets.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "inventory/ResourceController.h"
#include "inventory/ResourcesHelper.h"
#include "inventory/SpriteAndTextPopup.h"
#include "opening/Condition.h"
#include "opening/InputPlace.h"
#include "player/UnitFixture.h"

namespace interacttest {

/// Steering the test sets by hand.
struct Steering : IInput {
  float h = 0.0f;
  float v = 0.0f;
  float Horizontal() const override { return h; }
  float Vertical() const override { return v; }
};

/// A demander of its own conditions, open ones in order.
struct Demand : Demanding {
  std::vector<std::unique_ptr<Condition>> conditions;
  Condition& Add(ResourceType type, int target) {
    conditions.push_back(std::make_unique<Condition>(type, target));
    return *conditions.back();
  }
  std::vector<Condition*> GetCondition() override {
    std::vector<Condition*> open;
    for (auto& c : conditions)
      if (!c->IsCompleted()) open.push_back(c.get());
    return open;
  }
};

inline engine::Template PopupTemplate() {
  return engine::Template("Popup", [](engine::SceneObject& root) {
    auto* popup = root.AddComponent<SpriteAndTextPopup>();
    popup->resourceText = root.AddComponent<engine::TextLabel>();
    popup->iconImage = root.AddComponent<engine::SpriteRenderer>();
  });
}

class InteractFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResourcesHelper::ClearCaches();
    for (ResourceType type : kAllResourceTypes) {
      const std::string name = ResourceTypeName(type);
      engine::Assets::Register("Prefabs/Resources_min/" + name,
                               std::make_shared<const engine::Template>(name + "Copy", [](engine::SceneObject&) {}));
    }
  }
  void TearDown() override {
    scene.reset();
    ResourcesHelper::ClearCaches();
  }

  /// The world, the character at the origin facing +z (locator zone 0.5 ahead, radius 0.6), and
  /// whatever `more` adds inside the same build.
  template <class F>
  void Build(F&& more) {
    scene->Build([&] {
      unitfixture::BuildFlatWorld(*scene);
      hero = unitfixture::BuildCharacter(*scene, {0, 0, 0});
      steps = scene->CreateObject("Steps", &hero->unit.root->GetTransform());
      hero->player->stepEffect = steps;
      more();
    });
    hero->unit.movement->InitInput(&steering);
    scene->Frame(0.02f);
  }
  void Build() {
    Build([] {});
  }

  /// A source whose solid volume (1 x 2 x 0.6, feet at `feet`) both the locator and the tool meet.
  ResourceController* MakeSource(const std::string& name, const glm::vec3& feet, ResourceType type, int level,
                                 float stock = 100.0f, const glm::vec3& size = {1.0f, 2.0f, 0.6f}) {
    engine::SceneObject* object = scene->CreateObject(name);
    object->SetTag(Constants::Tags::RESOURCE);
    object->GetTransform().SetPosition(feet);
    auto* source = object->AddComponent<ResourceController>();
    source->volume = object->AddComponent<engine::BoxCollider>();
    source->volume->SetSize(size);
    source->volume->SetCenter({0, size.y * 0.5f, 0});
    source->resourceType = type;
    source->level = level;
    source->capacity = stock;
    source->holderTextPrefab = PopupTemplate();
    return source;
  }

  /// An input place tagged "InputPlace" (a trigger ball of radius 0.5) delivering to `demand`.
  InputPlace* MakePlace(const std::string& name, const glm::vec3& at, Demanding& demand) {
    engine::SceneObject* object = scene->CreateObject(name);
    object->SetTag(Constants::Tags::INPUT_PLACE);
    object->GetTransform().SetPosition(at);
    auto* ball = object->AddComponent<engine::SphereCollider>();
    ball->SetRadius(0.5f);
    ball->SetTrigger(true);
    auto* place = object->AddComponent<InputPlace>();
    const glm::vec3 target = at + glm::vec3(0, 2, 0);
    place->Init(&demand, [target] { return target; }, [] { return glm::vec3(0, 1, 0); });
    return place;
  }

  /// Puts the character's feet at `feet` at once; its zones follow in the next physics step.
  void Teleport(const glm::vec3& feet) { hero->unit.root->GetTransform().SetPosition(feet + glm::vec3(0, 1, 0)); }
  void Run(double seconds, float dt = 0.02f) {
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) scene->Frame(dt);
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (engine::SceneObject* o : scene->AllObjects()) n += (o->Name() == name && !o->IsDestroying()) ? 1 : 0;
    return n;
  }
  Player& P() { return *hero->player; }
  Inventory& Inv() { return hero->player->GetInventory(); }
  int Held(ResourceType type) { return Inv().GetResourcesByType(type).Value(); }
  Weapon* InHand() const { return hero->switcher->CurrentWeapon(); }
  /// The kind of the tool shown in hand, or nothing.
  bool Shows(WeaponType type) const { return InHand() && InHand()->Visibility() && InHand()->GetWeaponType() == type; }

  unitfixture::HapticsProbe haptics;
  unitfixture::GameAssets assets;
  Steering steering;
  std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>("Level1");
  std::unique_ptr<unitfixture::Character> hero;
  engine::SceneObject* steps = nullptr;
};

}  // namespace interacttest
