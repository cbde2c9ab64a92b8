// The planet of a level: its build settings, group colours and the shape of single tiles.
#include "app/LevelPlanet.h"

#include <memory>

#include "core/Constants.h"
#include "planet/Hexsphere.h"
#include "planet/NavigationManager.h"
#include "planet/Tile.h"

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
}
