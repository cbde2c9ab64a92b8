// Icons and small templates of resource and tool kinds, loaded once per path and kept for the run.
#pragma once

#include <memory>
#include <string>

#include "core/ResourceType.h"
#include "core/WeaponType.h"
#include "engine/scene/Template.h"
#include "engine/visual/Sprite.h"

class ResourcesHelper {
 public:
  using SpritePtr = std::shared_ptr<const engine::Sprite>;
  using PrefabPtr = std::shared_ptr<const engine::Template>;

  /// "Sprites/Resources/<Kind>"; nullptr when nothing is there (that answer is kept too).
  static SpritePtr GetResourceSprite(ResourceType type);
  /// "Sprites/Weapons/<Kind>_<level>".
  static SpritePtr GetWeaponSprite(WeaponType type, int level);
  /// "Prefabs/Resources_min/<Kind>".
  static PrefabPtr GetResourcePrefab(ResourceType type);
  /// "Prefabs/Weapons_min/<Kind>_<level>".
  static PrefabPtr GetWeaponPrefab(WeaponType type, int level);

  /// Forgets both caches, for tests and level changes that replace the assets.
  static void ClearCaches();

 private:
  static std::string WeaponKey(WeaponType type, int level);
};
