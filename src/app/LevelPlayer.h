// The character of a level: built on its spawn tile, upright, walking the planet under its pull
// and steered by the on-screen joystick.
#pragma once

#include "app/LevelContext.h"

/// Builds the character the "player" object describes.
void BuildLevelPlayer(LevelContext& context, const LevelNode& player);
