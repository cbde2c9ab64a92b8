// A craft station that turns resources into resources.
#pragma once

#include "core/ResourceType.h"
#include "crafting/ACraftStation.h"
#include "crafting/ResourceCraftStationConfig.h"

class ResourceCraftStation : public ACraftStation<ResourceType, ResourceType> {
 protected:
  /// The output kind's icon.
  SpritePtr GetOutputExchangeRateSprite(const OutputPair& pair) const override;
  /// "+" and the amount in short form ("+1.5K").
  std::string GetOutputExchangeRateText(const OutputPair& pair) const override;
};
