// The opening map of a level: which tiles start hidden, and the holders that offer them for
// opening with their candidates and resource conditions.
#pragma once

#include "app/LevelContext.h"

/// Hides the tiles the "hiddenTiles" array lists (each an index or {"tile", "freq"}).
void BuildLevelHiddenTiles(LevelContext& context, const LevelNode& hiddenTiles);

/// Puts the holders the "holders" array describes on their tiles.
void BuildLevelHolders(LevelContext& context, const LevelNode& holders);

/// How many hidden tiles of the scene are open now.
int OpenedTileCount(const engine::Scene& scene);
