// Icons of the HUD's items.
#pragma once

#include <memory>

#include "core/ResourceType.h"
#include "core/WeaponType.h"
#include "engine/visual/Sprite.h"

// Finds the HUD sprite of a resource kind, or of a tool at a level.
std::shared_ptr<const engine::Sprite> ResourceIcon(ResourceType type);
std::shared_ptr<const engine::Sprite> WeaponIcon(WeaponType type, int level);
