// Icons of resources and weapon levels, looked up in the asset registry by their fixed paths.
#include "crafting/CraftIcons.h"

#include <string>

#include "core/Constants.h"
#include "engine/assets/Assets.h"

SpritePtr CraftIcons::GetResourceSprite(ResourceType type) {
  return engine::Assets::Load<engine::Sprite>(Constants::Paths::RESOURCE_SPRITES + ResourceTypeName(type));
}

SpritePtr CraftIcons::GetWeaponSprite(WeaponType type, int level) {
  return engine::Assets::Load<engine::Sprite>(Constants::Paths::WEAPON_SPRITES + WeaponTypeName(type) + "_" +
                                              std::to_string(level));
}
