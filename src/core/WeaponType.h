// The kinds of tool, stored by their integer values; a tool's level 0 means it is not owned.
#pragma once

#include <array>
#include <string>

enum class WeaponType : int {
  Axe = 0,
  Sword = 1,
  Pick = 2,
};

/// Every kind in ascending value.
inline constexpr std::array<WeaponType, 3> kAllWeaponTypes = {WeaponType::Axe, WeaponType::Sword,
                                                              WeaponType::Pick};

/// One of the kinds above (stored numbers may be anything).
constexpr bool IsKnownValue(WeaponType type) {
  for (WeaponType known : kAllWeaponTypes)
    if (known == type) return true;
  return false;
}

/// The kind's name ("Axe"); a value outside the enumeration gives its decimal digits.
std::string WeaponTypeName(WeaponType type);
