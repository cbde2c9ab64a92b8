// Sprites without art for every icon path, so each resource and tool level shows its own icon.
#include "ui/hud/IconSprites.h"

#include <memory>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/visual/Sprite.h"

void IconSprites::Install() {
  engine::Assets::RegisterLoader<engine::Sprite>([](const std::string& path) -> std::shared_ptr<const engine::Sprite> {
    if (path.rfind("Sprites/", 0) != 0) return nullptr;
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = path;
    return sprite;
  });
}
