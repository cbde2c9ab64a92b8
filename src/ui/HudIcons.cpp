// Icons of the HUD's items.
#include "ui/HudIcons.h"

#include "engine/assets/Assets.h"

// Builds an asset path from the kind's name, and for tools the level, then loads that sprite;
// level 2 ends in "_2".
std::shared_ptr<const engine::Sprite> ResourceIcon(ResourceType type) {
  return engine::Assets::Load<engine::Sprite>("Sprites/Resources/" + ResourceTypeName(type));
}

std::shared_ptr<const engine::Sprite> WeaponIcon(WeaponType type, int level) {
  return engine::Assets::Load<engine::Sprite>("Sprites/Weapons/" + WeaponTypeName(type) + "_" + std::to_string(level));
}
