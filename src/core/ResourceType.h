// The kinds of resource, stored by their integer values.
#pragma once

#include <array>
#include <string>

enum class ResourceType : int {
  Wood = 0,
  Stone = 1,
  BlueGem = 2,
  RedGem = 3,
  Plank = 4,
  Iron = 5,
  WhiteEgg = 6,
  Cactus = 7,
  GreenGem = 8,
};

/// Every kind in ascending value, the order in which code walks them.
inline constexpr std::array<ResourceType, 9> kAllResourceTypes = {
    ResourceType::Wood,  ResourceType::Stone,    ResourceType::BlueGem,
    ResourceType::RedGem, ResourceType::Plank,   ResourceType::Iron,
    ResourceType::WhiteEgg, ResourceType::Cactus, ResourceType::GreenGem};

/// One of the kinds above (stored numbers may be anything).
constexpr bool IsKnownValue(ResourceType type) {
  for (ResourceType known : kAllResourceTypes)
    if (known == type) return true;
  return false;
}

/// The kind's name ("Wood"); a value outside the enumeration gives its decimal digits.
std::string ResourceTypeName(ResourceType type);
