// Configuration of one upgrade level of a station that turns resources into a weapon level.
#pragma once

#include "core/ResourceType.h"
#include "core/WeaponType.h"
#include "crafting/ACraftStationConfig.h"

class WeaponCraftStationConfig : public ACraftStationConfig<ResourceType, WeaponType> {
 public:
  using ACraftStationConfig::ACraftStationConfig;
};
