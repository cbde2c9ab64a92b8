// A small built planet with the character standing on it, a holder offering hidden tiles, and
// helpers to put resource sources on tiles; the built-in player drives the character.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/autoplay/AutoPlayer.h"
#include "app/autoplay/TileRouter.h"
#include "inventory/ResourceController.h"
#include "opening/OpeningFixture.h"
#include "planet/NavigationManager.h"
#include "player/InteractFixture.h"
#include "player/UnitFixture.h"

namespace autoplaytest {

class AutoPlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Hexsphere::planetInstances.clear();
    ResourcesHelper::ClearCaches();
    for (ResourceType type : kAllResourceTypes) {
      const std::string name = ResourceTypeName(type);
      engine::Assets::Register("Prefabs/Resources_min/" + name,
                               std::make_shared<const engine::Template>(name + "Copy", [](engine::SceneObject&) {}));
      engine::Assets::Register("Sprites/Resources/" + name,
                               std::make_shared<const engine::Sprite>(engine::Sprite{name, {}, {}, engine::Color::White(), {}, {}}));
    }
    engine::SceneObject* object = scene.CreateObject("Planet");
    object->SetTag(Constants::Tags::PLANET);
    object->AddComponent<PlanetGrav>();
    planet = object->AddComponent<Hexsphere>();
    planet->detailLevel = 2;
    planet->GenerateTileColliders = true;
    planet->navManager = object->AddComponent<NavigationManager>();
    planet->BuildPlanet();
    planet->setWorldScale(kScale);
    scene.CreateObject("Haptics")->AddComponent<Haptics>();
  }
  void TearDown() override {
    bot.reset();
    ResourcesHelper::ClearCaches();
  }

  Tile* T(int i) const { return planet->tiles.at(static_cast<std::size_t>(i)).Get(); }
  glm::vec3 Up(int i) const { return glm::normalize(T(i)->FaceCenter() - planet->GetTransform().Position()); }
  /// The tile most nearly opposite tile `i`.
  int Opposite(int i) const {
    int best = 0;
    for (int j = 0; j < static_cast<int>(planet->tiles.size()); ++j)
      if (glm::dot(Up(j), Up(i)) < glm::dot(Up(best), Up(i))) best = j;
    return best;
  }

  /// A holder on tile `home`; its first neighbours become closed hidden tiles.
  HexOpeningCondition* MakeHolder(int home, int hiddenCount) {
    Tile* tile = T(home);
    holder = tile->Object().AddComponent<HexOpeningCondition>();
    for (int i = 0; i < hiddenCount; ++i) {
      Tile* n = tile->neighborTiles.at(static_cast<std::size_t>(i)).Get();
      n->Object().SetName("Hidden " + std::to_string(i));
      hidden.push_back(n->Object().AddComponent<HiddenTile>());
    }
    return holder;
  }
  /// A candidate opening hidden tile `i`, shown at once, opened when its conditions are met.
  TileForOpening& Offer(int i, ResourceType type, int amount) {
    TileForOpening& t = holder->AddTileForOpening();
    t.nextTile = hidden.at(static_cast<std::size_t>(i));
    t.AddCondition(type, amount);
    return t;
  }
  void ShowAll() {
    for (HiddenTile* h : hidden) h->Object().SetActive(false);
    holder->SubscribeOnAllConditionsMet([](HexOpeningCondition* h, TileForOpening* c) { h->Open(c); });
    for (auto& t : holder->tileForOpenings) holder->ShowInputPlace(place, group, t.get());
  }

  /// A source standing on tile `i` whose volume the locator and the tool meet.
  ResourceController* MakeSource(const std::string& name, int i, ResourceType type, int level, float stock = 100.0f) {
    engine::SceneObject* object = scene.CreateObject(name);
    object->SetTag(Constants::Tags::RESOURCE);
    T(i)->placeObject(object);
    auto* source = object->AddComponent<ResourceController>();
    source->volume = object->AddComponent<engine::BoxCollider>();
    source->volume->SetSize({0.6f, 2.0f, 0.6f});
    source->volume->SetCenter({0, 1.0f, 0});
    source->resourceType = type;
    source->level = level;
    source->capacity = stock;
    source->holderTextPrefab = interacttest::PopupTemplate();
    return source;
  }

  /// The character on tile `start` with axe and pick at level 1, and the bot playing.
  void Play(int start, const std::function<void()>& more = [] {}) {
    scene.Build([&] {
      hero = unitfixture::BuildCharacter(scene, T(start)->FaceCenter(), Up(start));
      hero->unit.movement->planetScale = kScale;
      more();
    });
    bot = std::make_unique<AutoPlayer>(scene);
    bot->SetOutput([this](const std::string& line) { lines.push_back(line); });
    scene.Frame(kFrame);
    Inv().SetWeaponLevel(WeaponType::Axe, 1);
    Inv().SetWeaponLevel(WeaponType::Pick, 1);
  }
  /// Runs frames until `done` holds or `seconds` of game time pass; true when it held.
  template <class F>
  bool RunUntil(F&& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      scene.Frame(kFrame);
    }
    return done();
  }
  Inventory& Inv() { return hero->player->GetInventory(); }
  int Held(ResourceType type) { return Inv().GetResourcesByType(type).Value(); }
  glm::vec3 Feet() const { return hero->unit.root->GetTransform().Position(); }

  static constexpr float kScale = 10.0f;
  static constexpr float kFrame = 1.0f / 60.0f;
  unitfixture::HapticsProbe haptics;
  unitfixture::GameAssets assets;
  engine::Scene scene{"autoplay"};
  Hexsphere* planet = nullptr;
  HexOpeningCondition* holder = nullptr;
  std::vector<HiddenTile*> hidden;
  const engine::Template place = openingtest::Place();
  const engine::Template group = openingtest::Group();
  std::unique_ptr<unitfixture::Character> hero;
  std::unique_ptr<AutoPlayer> bot;
  std::vector<std::string> lines;
};

}  // namespace autoplaytest
