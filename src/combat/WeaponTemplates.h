// The built-in weapon objects (a hit box and a Weapon) served until art replaces them.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Template.h"

class WeaponTemplates {
 public:
  /// The template registered under `path`, else the built-in one for "Prefabs/Weapons/<Kind>",
  /// else nullptr.
  static std::shared_ptr<const engine::Template> Find(const std::string& path);
};
