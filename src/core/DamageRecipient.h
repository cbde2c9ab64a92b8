// Anything a tool or weapon can hit.
#pragma once

class Weapon;

class DamageRecipient {
 public:
  virtual ~DamageRecipient() = default;
  /// Applies one hit; returns what it took (damage for units, units yielded for a resource source).
  virtual int TakeHit(Weapon& weapon) = 0;
};
