// Sprites without art for every icon path, so each resource and tool level shows its own icon.
#include "ui/hud/IconSprites.h"

#include <memory>
#include <string>

#include "core/Constants.h"
#include "engine/assets/Assets.h"
#include "engine/visual/Sprite.h"
#include "ui/hud/IconArt.h"

namespace {

/// The picture and name of a resource or tool path; false for any other path.
bool Describe(const std::string& path, engine::Sprite& sprite) {
  const std::string& resources = Constants::Paths::RESOURCE_SPRITES;
  const std::string& weapons = Constants::Paths::WEAPON_SPRITES;
  if (path.rfind(resources, 0) == 0) {
    const std::string kind = path.substr(resources.size());
    for (ResourceType type : kAllResourceTypes)
      if (ResourceTypeName(type) == kind) {
        sprite.art = IconArt::Of(type);
        sprite.title = IconArt::Title(type);
        return true;
      }
  }
  if (path.rfind(weapons, 0) == 0) {
    // "Axe_3": every level of a tool looks the same.
    const std::string rest = path.substr(weapons.size());
    const std::string kind = rest.substr(0, rest.find('_'));
    for (WeaponType type : kAllWeaponTypes)
      if (WeaponTypeName(type) == kind) {
        sprite.art = IconArt::Of(type);
        sprite.title = IconArt::Title(type);
        return true;
      }
  }
  return false;
}

}  // namespace

void IconSprites::Install() {
  engine::Assets::RegisterLoader<engine::Sprite>([](const std::string& path) -> std::shared_ptr<const engine::Sprite> {
    if (path.rfind("Sprites/", 0) != 0) return nullptr;
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = path;
    Describe(path, *sprite);
    return sprite;
  });
}
