// The planet of a level: its build settings, group colours and the shape of single tiles.
#pragma once

#include "app/LevelContext.h"

/// Builds the planet the "planet" member describes and applies its per-tile settings.
void BuildLevelPlanet(LevelContext& context, const LevelNode& planet);
