// What kind of thing can be hit: the player, an enemy or a resource source.
#include "core/EntityType.h"

std::string EntityTypeName(EntityType type) {
  switch (type) {
    case EntityType::Player: return "Player";
    case EntityType::Enemy: return "Enemy";
    case EntityType::Resource: return "Resource";
  }
  return std::to_string(static_cast<int>(type));
}
