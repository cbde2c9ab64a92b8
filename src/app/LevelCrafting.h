// The craft machines of a level: resource machines with their one configuration and weapon
// machines with one configuration per upgrade level, each standing on a tile.
#pragma once

#include "app/LevelContext.h"
#include "engine/scene/Template.h"

/// Builds every machine the "craftMachines" array describes.
void BuildLevelCrafting(LevelContext& context, const LevelNode& machines);

namespace levelcrafting {
/// The world-space view above a station: an output icon and a progress bar with its count.
engine::Template StationViewTemplate();
/// One output pop-up: a text and an icon.
engine::Template OutputPopupTemplate();
}  // namespace levelcrafting
