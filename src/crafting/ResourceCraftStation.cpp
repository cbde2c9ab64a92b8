// A craft station that turns resources into resources.
#include "crafting/ResourceCraftStation.h"

#include "core/NumberConverter.h"

SpritePtr ResourceCraftStation::GetOutputExchangeRateSprite(const OutputPair& pair) const {
  return CraftIcons::GetResourceSprite(pair.key);
}

// The plus sign is put in front without a look at the amount, so this suits outputs gained, not
// costs.
std::string ResourceCraftStation::GetOutputExchangeRateText(const OutputPair& pair) const {
  std::string text = "+";
  text += NumberConverter::IntToString(pair.value);
  return text;
}
