// The water of a level: tiles the character swims in, each a zone with its own drowning clock.
#pragma once

#include "app/LevelContext.h"

/// Builds one water zone per entry of the "water" array.
void BuildLevelWater(LevelContext& context, const LevelNode& water);
