// A craft station that turns resources into a weapon level.
#include "crafting/WeaponCraftStation.h"

#include <limits>
#include <stdexcept>
#include <string>

MachineState WeaponCraftStation::GetState() const {
  MachineState state = ACraftStation::GetState();
  state.level = levelWeapon;
  state.active = active;
  return state;
}

void WeaponCraftStation::SetState(const MachineState& state) {
  StateIdError::Check(state.id, StateOwnerKind::CraftStation, Name());
  // One past the last configured level is a finished forge; beyond that is damage, and the
  // station keeps its own level.
  const int levels = levelCount ? levelCount() : std::numeric_limits<int>::max();
  const bool levelFits = !(state.unread & MachineState::kLevelUnread) && state.level <= levels;
  if (levelFits) levelWeapon = state.level;
  if (!(state.unread & MachineState::kActiveUnread)) active = state.active;
  if (levelRestored) levelRestored();
  ApplyProgress(state);
  if (!levelFits && !(state.unread & MachineState::kLevelUnread))
    throw std::out_of_range("CraftStation '" + Name() + "': stored level " + std::to_string(state.level) +
                            " is beyond its " + std::to_string(levels) + " levels; it keeps level " +
                            std::to_string(levelWeapon));
}

SpritePtr WeaponCraftStation::GetOutputExchangeRateSprite(const OutputPair& pair) const {
  return ResourcesHelper::GetWeaponSprite(pair.key, pair.value);
}

std::string WeaponCraftStation::GetOutputExchangeRateText(const OutputPair&) const { return {}; }
