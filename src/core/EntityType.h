// What kind of thing can be hit: the player, an enemy or a resource source.
#pragma once

#include <string>

enum class EntityType : int {
  Player = 0,
  Enemy = 1,
  Resource = 2,
};

/// The kind's name ("Player"); a value outside the enumeration gives its decimal digits.
std::string EntityTypeName(EntityType type);
