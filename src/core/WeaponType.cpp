// The kinds of tool, stored by their integer values.
#include "core/WeaponType.h"

std::string WeaponTypeName(WeaponType type) {
  switch (type) {
    case WeaponType::Axe: return "Axe";
    case WeaponType::Sword: return "Sword";
    case WeaponType::Pick: return "Pick";
  }
  return std::to_string(static_cast<int>(type));
}
