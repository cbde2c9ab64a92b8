// A craft station that turns resources into a weapon level, one configuration per upgrade level.
#pragma once

#include <functional>

#include "core/ResourceType.h"
#include "core/WeaponType.h"
#include "crafting/ACraftStation.h"
#include "crafting/WeaponCraftStationConfig.h"

class WeaponCraftStation : public ACraftStation<ResourceType, WeaponType> {
 public:
  /// Index of the current configuration in the machine's list.
  int LevelWeapon() const { return levelWeapon; }
  void SetLevelWeapon(int level) { levelWeapon = level; }
  /// The station still has an upgrade to offer.
  bool IsActive() const { return active; }
  void SetIsActive(bool value) { active = value; }
  /// How many levels the machine configures; a stored level above it is refused.
  void SetLevelCount(std::function<int()> count) { levelCount = std::move(count); }

  /// Called with the restored level while a record is applied, before its running part, so the
  /// machine can configure the station for that level in time.
  void SetLevelRestoredHandler(engine::Callback<> handler) { levelRestored = std::move(handler); }

  /// The base record with the level and the active flag.
  MachineState GetState() const override;
  /// Level and active flag first (also for an idle record), then the running part.
  void SetState(const MachineState& state) override;

 protected:
  /// The weapon's icon at the pair's level.
  SpritePtr GetOutputExchangeRateSprite(const OutputPair& pair) const override;
  /// Weapon pop-ups carry no text.
  std::string GetOutputExchangeRateText(const OutputPair& pair) const override;

 private:
  int levelWeapon = 0;
  std::function<int()> levelCount;
  bool active = false;
  engine::Callback<> levelRestored;
};
