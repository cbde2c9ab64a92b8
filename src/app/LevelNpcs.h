// The NPCs of a level: traders that pay out a resource for what they ask, and scientists whose
// satisfaction wins the game; each stands on a tile with its input place and condition group.
#pragma once

#include "app/LevelContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"

/// Builds every NPC the "npcs" array describes.
void BuildLevelNpcs(LevelContext& context, const LevelNode& npcs);

/// The game is won: a scientist of the scene has everything it asked for.
bool LevelWon(const engine::Scene& scene);

namespace levelnpcs {
/// One line of a condition group: arrived amount, target and the kind's icon.
engine::Template ConditionLineTemplate();
}  // namespace levelnpcs
