// The resource sources of a level: trees, rocks, gems, cacti and ore on tiles, there from the
// start or appearing when their hidden tile opens.
#pragma once

#include "app/LevelContext.h"

/// Puts a spawner for every source the "sources" array describes on its tile.
void BuildLevelSources(LevelContext& context, const LevelNode& sources);
