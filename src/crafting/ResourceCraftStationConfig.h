// Configuration of a station that turns resources into resources.
#pragma once

#include "core/ResourceType.h"
#include "crafting/ACraftStationConfig.h"

class ResourceCraftStationConfig : public ACraftStationConfig<ResourceType, ResourceType> {
 public:
  using ACraftStationConfig::ACraftStationConfig;
};
