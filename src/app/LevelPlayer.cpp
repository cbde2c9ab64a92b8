// The character of a level: built on its spawn tile, upright, walking the planet under its pull
// and steered by the on-screen joystick.
#include "app/LevelPlayer.h"

#include <string>

#include <glm/geometric.hpp>

#include "app/LevelModels.h"
#include "app/UnitBuilders.h"
#include "engine/controls/Joystick.h"
#include "engine/visual/Camera.h"
#include "inventory/ResourceSpawner.h"
#include "opening/HiddenTile.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/CameraOrbit.h"
#include "player/OccluderFader.h"
#include "player/Player.h"
#include "player/PlanetGrav.h"
#include "player/UnitMovementAsTransformVelocity.h"

void BuildLevelPlayer(LevelContext& context, const LevelNode& node) {
  node.Expect({"tile", "bodyRadius"});
  const LevelNode index = node["tile"];
  Tile& tile = context.TileAt(index);
  const std::string name = "tile " + std::to_string(index.Json().get<int>());
  if (tile.GetComponent<HiddenTile>()) index.Fail("the character cannot start on the hidden " + name);
  if (!tile.Object().GetComponentsInChildren<ResourceSpawner>().empty())
    index.Fail("the character cannot start on " + name + ", which holds a source");

  Hexsphere& planet = *context.planet;
  if (!planet.GetComponent<PlanetGrav>()) planet.Object().AddComponent<PlanetGrav>();
  if (!context.scene.FindFirst<engine::Joystick>()) context.scene.CreateObject("Joystick")->AddComponent<engine::Joystick>();

  const glm::vec3 feet = tile.FaceCenter();
  const glm::vec3 up = glm::normalize(feet - planet.GetTransform().Position());
  const float bodyRadius = node.Number("bodyRadius", units::kWalkerBodyRadius, units::kSmallestBodyRadius,
                                       units::kWidestBodyRadius);
  units::Character character = units::BuildCharacter(context.scene, feet, up, bodyRadius);
  character.unit.movement->planetScale = planet.planetScale;
  character.player->SetTileSpawn(&tile.Object());
  AddCharacterModel(*character.unit.model, character.unit.animator, character.switcher);
  // The view: the character's own virtual camera goes live when it starts, placed by the orbit the
  // player steers; the real camera follows the live one and fades what hides the character.
  character.unit.root->AddComponent<CameraOrbit>();
  engine::Camera* camera = context.scene.FindFirst<engine::Camera>();
  if (!camera) {
    engine::SceneObject* view = context.scene.CreateObject("Main Camera");
    camera = view->AddComponent<engine::Camera>();
    view->AddComponent<engine::CameraBrain>();
  }
  if (!camera->GetComponent<OccluderFader>()) camera->Object().AddComponent<OccluderFader>()->target = character.unit.root;
}
