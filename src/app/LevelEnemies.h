// The enemies of a level: each guards the tile it stands on, watching a radius around it.
#pragma once

#include "app/LevelContext.h"

/// Builds one enemy per entry of the "enemies" array.
void BuildLevelEnemies(LevelContext& context, const LevelNode& enemies);
