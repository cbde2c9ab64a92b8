// A small planet with a holder on one tile and hidden tiles on its neighbours, and the input
// place, condition group and condition line templates a level gives the game manager.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Haptics.h"
#include "engine/assets/Assets.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "engine/services/HapticsService.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "inventory/ResourcesHelper.h"
#include "opening/ConditionView.h"
#include "opening/GroupConditionView.h"
#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "opening/InputPlace.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"

namespace openingtest {

// Gives the root the current amount and the icon, and a child the target amount, because the two
// labels sit on separate objects. The builder wires the view's fields, so a copy is ready for a
// group to fill in.
inline engine::Template ConditionLine() {
  return engine::Template("Line", [](engine::SceneObject& root) {
    auto* view = root.AddComponent<ConditionView>();
    view->currentValueText = root.AddComponent<engine::TextLabel>();
    engine::SceneObject* target = root.GetScene().CreateObject("Target", &root.GetTransform());
    view->targetValueText = target->AddComponent<engine::TextLabel>();
    view->iconImage = root.AddComponent<engine::SpriteRenderer>();
  });
}

inline engine::Template Group() {
  return engine::Template("Group", [](engine::SceneObject& root) {
    root.AddComponent<GroupConditionView>()->conditionViewPrefab = ConditionLine();
  });
}

// The place is a trigger zone at 0.4 scale, tagged so that other code can recognise it by its tag.
inline engine::Template Place() {
  return engine::Template("InputPlace", [](engine::SceneObject& root) {
    root.SetTag("InputPlace");
    root.GetTransform().SetLocalScale(glm::vec3(0.4f));
    auto* zone = root.AddComponent<engine::SphereCollider>();
    zone->SetTrigger(true);
    root.AddComponent<InputPlace>();
  });
}

// The scene owns the planet, the holder and the hidden tiles; the raw pointers here merely refer
// to them. The planet has to be built before tiles can be picked, and the neighbours keep their
// index, so hidden[0] is the holder tile's first neighbour.
class OpeningFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // This list is static and survives from one test to the next, so planets of an earlier scene
    // are dropped before a new one is built.
    Hexsphere::planetInstances.clear();
    engine::Assets::Clear();
    ResourcesHelper::ClearCaches();
    for (ResourceType type : kAllResourceTypes)
      engine::Assets::Register("Sprites/Resources/" + ResourceTypeName(type),
                               std::make_shared<const engine::Sprite>(
                                   engine::Sprite{ResourceTypeName(type), {}, {}, engine::Color::White(), {}, {}}));
    // The silent device is installed before the component that uses haptics is created.
    engine::HapticsService::SetCurrent(&device);
    scene.CreateObject("Haptics")->AddComponent<Haptics>();
    engine::SceneObject* object = scene.CreateObject("Planet");
    planet = object->AddComponent<Hexsphere>();
    // Set ahead of BuildPlanet, which generates the tiles used below.
    planet->detailLevel = 1;
    planet->BuildPlanet();
    Tile* home = planet->tiles.at(0).Get();
    home->Object().SetName("Home");
    holder = home->Object().AddComponent<HexOpeningCondition>();
    for (std::size_t i = 0; i < 3; ++i) {
      Tile* neighbour = home->neighborTiles.at(i).Get();
      neighbour->Object().SetName("Hidden " + std::to_string(i));
      hidden.push_back(neighbour->Object().AddComponent<HiddenTile>());
    }
  }
  // The service was given the address of a member of this fixture, so it must let go before the
  // fixture is destroyed.
  void TearDown() override {
    engine::HapticsService::SetCurrent(nullptr);
    engine::Assets::Clear();
    ResourcesHelper::ClearCaches();
  }

  /// The hidden tiles that are not open, as the game manager passes them.
  std::vector<HiddenTile*> Closed() const {
    // Collected anew at each call, because tiles may open between two calls.
    std::vector<HiddenTile*> closed;
    for (HiddenTile* tile : hidden)
      if (!tile->Visibility()) closed.push_back(tile);
    return closed;
  }
  TileForOpening& Candidate(HexOpeningCondition* on, HiddenTile* next, std::vector<HiddenTile*> required = {}) {
    TileForOpening& t = on->AddTileForOpening();
    t.nextTile = next;
    for (HiddenTile* r : required) t.tilesForActivation.emplace_back(r);
    return t;
  }
  void Show(HexOpeningCondition* on, TileForOpening& t) { on->ShowInputPlace(place, group, &t); }
  void Run(float seconds) {
    // Steps until the summed time reaches the request, so 0.04 s takes 3 frames and 0 takes none.
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) scene.Frame(1.0f / 60.0f);
  }

  // Declared before the scene and therefore destroyed after it, so components can still reach the
  // device while the scene is torn down.
  engine::NoHaptics device;
  engine::Scene scene{"opening"};
  Hexsphere* planet = nullptr;
  HexOpeningCondition* holder = nullptr;
  std::vector<HiddenTile*> hidden;
  const engine::Template place = Place();
  const engine::Template group = Group();
};

}  // namespace openingtest
