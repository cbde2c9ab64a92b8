// The analytics of a level: the dispatch and play-time services, the timer, progress and tutorial
// events with the hidden tiles they watch, the frame-rate label and the review prompt.
#pragma once

#include "app/LevelContext.h"

/// Builds what the "analytics" object describes.
void BuildLevelAnalytics(LevelContext& context, const LevelNode& analytics);
/// The frame-rate label in the HUD's corner (the level's "fps", or the player's setting).
void BuildFpsLabel(engine::Scene& scene);
