// Icons of resources and weapon levels for the craft stations, menus and views.
#pragma once

#include <memory>

#include "core/ResourceType.h"
#include "core/WeaponType.h"
#include "engine/visual/Sprite.h"

using SpritePtr = std::shared_ptr<const engine::Sprite>;

class CraftIcons {
 public:
  /// The icon at "Sprites/Resources/<Kind>", or nullptr when there is none.
  static SpritePtr GetResourceSprite(ResourceType type);
  /// The icon at "Sprites/Weapons/<Kind>_<level>", or nullptr when there is none.
  static SpritePtr GetWeaponSprite(WeaponType type, int level);
};
