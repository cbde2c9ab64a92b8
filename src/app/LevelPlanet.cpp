// The planet of a level: its build settings, group colours and the shape of single tiles.
#include "app/LevelPlanet.h"

#include <memory>

#include <algorithm>

#include <glm/geometric.hpp>

#include "core/Constants.h"
#include "engine/visual/Environment.h"
#include "planet/Hexsphere.h"
#include "planet/NavigationManager.h"
#include "planet/Tile.h"

namespace {

// Below the flat middle of the lowest tile, with room for corners that dip under it.
constexpr float kSolidShare = 0.97f;

}  // namespace

void BuildLevelPlanet(LevelContext& context, const LevelNode& node) {
  node.Expect({"detailLevel", "planetScale", "groupColors", "tileColliders", "tiles"});
  engine::SceneObject* object = context.scene.CreateObject("Planet");
  object->SetTag(Constants::Tags::PLANET);
  auto* planet = object->AddComponent<Hexsphere>();
  planet->detailLevel = node["detailLevel"].Int(0, 5);
  planet->GenerateTileColliders = true;
  if (auto colliders = node.Optional("tileColliders"))
    planet->TileColliderType = static_cast<TileColliderType>(colliders->Choice({"Mesh", "Sphere", "Box"}));
  for (const LevelNode& color : node.Items("groupColors"))
    planet->GroupMaterials.push_back(std::make_shared<engine::Material>("Group", LevelContext::ColorOf(color)));
  if (planet->GroupMaterials.empty())
    planet->GroupMaterials.push_back(std::make_shared<engine::Material>("Group", engine::Color{0.36f, 0.62f, 0.3f, 1}));
  planet->navManager = object->AddComponent<NavigationManager>();
  planet->BuildPlanet();
  planet->setWorldScale(node.Number("planetScale", 1.0f, 0.01f, 1000.0f));
  context.planet = planet;

  for (auto& tile : planet->tiles)
    if (tile) tile->SetGroupID(0);
  for (const LevelNode& entry : node.Items("tiles")) {
    entry.Expect({"tile", "group", "height", "walkable", "pathCost"});
    Tile& tile = context.TileAt(entry["tile"]);
    const int groups = static_cast<int>(planet->GroupMaterials.size());
    if (auto group = entry.Optional("group")) tile.SetGroupID(group->Int(0, groups - 1));
    if (auto height = entry.Optional("height")) tile.Extrude(height->Number(-1.0f, 10.0f));
    tile.navigable = entry.Bool("walkable", tile.navigable);
    tile.pathCost = entry.Int("pathCost", tile.pathCost, 1, 1000000);
  }

  // The tiles close round a ball nothing is seen through, reaching down to the lowest tile top:
  // the far side of the planet is not drawn. The scene is lit by a sun over a sky.
  const glm::vec3 centre = object->GetTransform().Position();
  float lowest = 0.0f;
  bool first = true;
  for (const auto& ref : planet->tiles)
    if (const Tile* tile = ref.Get()) {
      const glm::vec3 up = tile->GetTransform().Up();
      const float height = glm::dot(tile->FaceCenter() - centre, up);
      lowest = first ? height : std::min(lowest, height);
      first = false;
    }
  if (!first && lowest > 0.0f) object->AddComponent<engine::SolidSphere>()->radius = lowest * kSolidShare;
  if (!context.scene.FindFirst<engine::Environment>())
    context.scene.CreateObject("Environment")->AddComponent<engine::Environment>();
}
