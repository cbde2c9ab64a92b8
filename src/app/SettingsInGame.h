// The player's settings that belong to the game rather than the window: goal hints and the
// frame-rate counter, applied to a built level (at load and whenever the player changes them).
#pragma once

#include "engine/services/PlayerSettings.h"

namespace engine {
class Scene;
}

void ApplySettingsToGame(engine::Scene& scene, const engine::PlayerSettings& settings);
