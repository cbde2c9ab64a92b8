/*
 * Keeps at most one weapon in the unit's hand. A change destroys the old one before the new config
 * is looked up, so a failed change leaves the hand empty.
 */
#include "combat/WeaponSwitcher.h"

#include "combat/WeaponConfig.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"

Weapon* WeaponSwitcher::SetWeapon(WeaponType weaponType, int level) {
  if (Weapon* current = currentWeapon.Get()) {
    if (current->GetWeaponType() == weaponType && current->Level() == level) {
      current->SetVisibility(true);
      return current;
    }
    GetScene().Destroy(&current->Object());
    currentWeapon.Reset();
  }
  const std::string path = WeaponConfig::PathFor(weaponType, level);
  auto config = WeaponConfig::Load(path);
  if (!config || !config->weapon) {
    // Asked for again at every swing and every source: one line is enough to find the cause.
    if (reportedMissing.insert(path).second)
      engine::Log::Error("WeaponSwitcher: no weapon configuration " + path + " for " + Object().Name() +
                         "; nothing is held");
    return nullptr;
  }
  engine::Transform* hand = weaponSpawn ? &weaponSpawn->GetTransform() : &GetTransform();
  engine::SceneObject* made = GetScene().Instantiate(*config->weapon, hand);
  Weapon* weapon = made->GetComponentInChildren<Weapon>(true);
  if (!weapon) {
    // The object just made has no Weapon to track, so it is destroyed here or it would stay in the
    // hand.
    GetScene().Destroy(made);
    return nullptr;
  }
  currentWeapon = weapon;
  made->GetTransform().SetLocalPosition(config->position);
  made->GetTransform().SetLocalRotation(engine::math::Euler(config->rotation));
  // Stores the kind and level that the next SetWeapon compares. Left at the defaults, Axe and 0, a
  // level 2 sword would be destroyed and rebuilt at each call.
  weapon->Init(weaponType, level);
  return weapon;
}

void WeaponSwitcher::HideWeapon() {
  if (Weapon* current = currentWeapon.Get()) current->SetVisibility(false);
}
