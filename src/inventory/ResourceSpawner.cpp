// Places a template (a resource source, an NPC, the character...) on its tile when the tile opens
// or the scene starts; once only.
#include "inventory/ResourceSpawner.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Scene.h"
#include "player/Player.h"

void ResourceSpawner::OnStart() {
  if (initOnStart) Spawn();
}

void ResourceSpawner::Spawn() {
  if (inited) return;
  engine::Transform& self = GetTransform();
  engine::SceneObject* copy = GetScene().Instantiate(resource, self.Position(), glm::normalize(self.Rotation()));
  engine::SceneObject* tile = Object().Parent();
  if (isPlayer) {
    if (auto* player = copy->GetComponent<Player>()) player->SetTileSpawn(tile);
  } else if (tile) {
    copy->GetTransform().SetParent(&tile->GetTransform(), true);
  }
  inited = true;
}
