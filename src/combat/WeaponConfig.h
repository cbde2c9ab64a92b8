// How a weapon of one kind and level is held: its template, icon and placement in the hand.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "core/WeaponType.h"
#include "engine/scene/Template.h"
#include "engine/visual/Sprite.h"

struct WeaponConfig {
  std::shared_ptr<const engine::Template> weapon;  // the object that carries the Weapon
  std::shared_ptr<const engine::Sprite> icon;
  glm::vec3 position{0.0f};  // local position in the hand
  glm::vec3 rotation{0.0f};  // local Euler angles in degrees

  /// The asset path of a kind and level: "Configs/Weapons/Axe_2".
  static std::string PathFor(WeaponType type, int level);
  /// The config registered under `path`, else read from `<assets>/<path>.json` (and then
  /// registered); nullptr when there is none or it cannot be read.
  static std::shared_ptr<const WeaponConfig> Load(const std::string& path);
  /// Parses the asset text {"weapon": template path, "icon": sprite path, "position": [x,y,z],
  /// "rotation": [x,y,z]}; throws std::invalid_argument on malformed text.
  static std::shared_ptr<const WeaponConfig> Parse(const std::string& text);
};
