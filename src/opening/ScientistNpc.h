// An NPC that ends the game: once satisfied it shows the game-over screen.
#pragma once

#include "engine/scene/Tracked.h"
#include "opening/ANpc.h"
#include "ui/GameOverScreen.h"

class ScientistNpc : public ANpc {
 public:
  engine::Ref<GameOverScreen> gameOverScreen;

  /// A restored completed scientist shows the game-over screen again: the game stays won.
  void SetState(const NpcState& state) override;

 protected:
  /// Logs the satisfaction line and shows the scene's game-over screen.
  void HandleAllConditionsMet() override;
};
