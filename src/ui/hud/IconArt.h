// The pictures of the resource kinds and tools, and the names a player reads for them.
#pragma once

#include <memory>
#include <string>

#include "core/ResourceType.h"
#include "core/WeaponType.h"
#include "engine/visual/VectorIcon.h"

class IconArt {
 public:
  /// The picture of a kind; each kind has an outline and a colour of its own.
  static std::shared_ptr<const engine::VectorIcon> Of(ResourceType type);
  /// The picture of a tool, the same at every level (the level is written beside it).
  static std::shared_ptr<const engine::VectorIcon> Of(WeaponType type);
  /// "Blue gem", "Axe": the words shown on hover and in the inventory.
  static std::string Title(ResourceType type);
  static std::string Title(WeaponType type);
};
