// A craft station that turns resources into a weapon level.
#include "crafting/WeaponCraftStation.h"

MachineState WeaponCraftStation::GetState() const {
  MachineState state = ACraftStation::GetState();
  state.level = levelWeapon;
  state.active = active;
  return state;
}

void WeaponCraftStation::SetState(const MachineState& state) {
  StateIdError::Check(state.id, StateOwnerKind::CraftStation, Name());
  levelWeapon = state.level;
  active = state.active;
  if (levelRestored) levelRestored();
  ApplyProgress(state);
}

SpritePtr WeaponCraftStation::GetOutputExchangeRateSprite(const OutputPair& pair) const {
  return CraftIcons::GetWeaponSprite(pair.key, pair.value);
}

std::string WeaponCraftStation::GetOutputExchangeRateText(const OutputPair&) const { return {}; }
