// Holds and shows the unit's current tool or weapon, creating it from its config on a change.
#pragma once

#include <set>
#include <string>

#include "combat/Weapon.h"
#include "core/WeaponType.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

class WeaponSwitcher : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> weaponSpawn;  // the hand weapons are created under
  engine::Ref<Weapon> currentWeapon;

  Weapon* CurrentWeapon() const { return currentWeapon.Get(); }
  /// Shows the held weapon again when it matches, else replaces it with one built from the config
  /// of this kind and level; nullptr (and nothing held) when there is no such config.
  Weapon* SetWeapon(WeaponType weaponType, int level);
  /// Hides the held weapon; it keeps its kind and level.
  void HideWeapon();

 private:
  std::set<std::string> reportedMissing;  // configs already logged as missing, one line each
};
