// An NPC that ends the game once satisfied.
#include "opening/ScientistNpc.h"

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/SoundService.h"

void ScientistNpc::HandleAllConditionsMet() {
  engine::Log::Info("Ученый получил все что тербуется");
  gameOverScreen = GetScene().FindFirst<GameOverScreen>();
  if (GameOverScreen* screen = gameOverScreen.Get()) {
    engine::SoundService::Current().Play(engine::SoundEffect::Win);
    screen->Show();
  } else {
    engine::Log::Warning("NPC " + Name() + " finds no game-over screen");
  }
}

void ScientistNpc::SetState(const NpcState& state) {
  // Read before the base restore overwrites it: only a restore that turns an unfinished scientist
  // into a finished one goes on to the screen, and this path plays no win sound itself.
  const bool wasCompleted = IsCompleted();
  ANpc::SetState(state);
  if (wasCompleted || !IsCompleted()) return;
  // A screen that is already set is kept; the scene is searched only without one.
  if (!gameOverScreen) gameOverScreen = GetScene().FindFirst<GameOverScreen>();
  if (GameOverScreen* screen = gameOverScreen.Get()) screen->Show();
}
