// The kinds of resource, stored by their integer values.
#include "core/ResourceType.h"

// Gives a kind's name through a switch without a default: a number that matches no case, such as
// 42, leaves it and returns as "42". A new kind needs its own case.
std::string ResourceTypeName(ResourceType type) {
  switch (type) {
    case ResourceType::Wood: return "Wood";
    case ResourceType::Stone: return "Stone";
    case ResourceType::BlueGem: return "BlueGem";
    case ResourceType::RedGem: return "RedGem";
    case ResourceType::Plank: return "Plank";
    case ResourceType::Iron: return "Iron";
    case ResourceType::WhiteEgg: return "WhiteEgg";
    case ResourceType::Cactus: return "Cactus";
    case ResourceType::GreenGem: return "GreenGem";
  }
  return std::to_string(static_cast<int>(type));
}
