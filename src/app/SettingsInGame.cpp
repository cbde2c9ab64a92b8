/*
 * Applies the goal-hint and frame-rate choices to the matching components found in the scene,
 * building a frame-rate label only when one is wanted and none exists.
 */
#include "app/SettingsInGame.h"

#include "app/LevelAnalytics.h"
#include "debug/FPSMonitoring.h"
#include "engine/scene/Scene.h"
#include "engine/visual/TextLabel.h"
#include "ui/GoalLine.h"

void ApplySettingsToGame(engine::Scene& scene, const engine::PlayerSettings& settings) {
  for (GoalLine* line : scene.FindAll<GoalLine>()) line->shown = settings.goalHints;
  // Unset, the level decides whether the frame rate shows.
  if (!settings.fpsCounter) return;
  std::vector<FPSMonitoring*> monitors = scene.FindAll<FPSMonitoring>();
  // Search again, so the new label is switched on below too.
  if (monitors.empty() && *settings.fpsCounter) {
    BuildFpsLabel(scene);
    monitors = scene.FindAll<FPSMonitoring>();
  }
  for (FPSMonitoring* monitor : monitors)
    if (engine::TextLabel* label = monitor->fpsLabel.Get()) label->SetEnabled(*settings.fpsCounter);
}
