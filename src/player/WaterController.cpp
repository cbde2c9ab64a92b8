// A water zone's drowning clock.
#include "player/WaterController.h"

#include "core/Constants.h"
#include "engine/time/Time.h"
#include "player/Player.h"

void WaterController::OnStart() {
  secsForDie = 10.0f;
  timer = secsForDie;
}

void WaterController::StartTimer(engine::SceneObject* obj) {
  // Stopping leaves timer and player as they were; the next start overwrites both.
  if (!obj) {
    isPlayer = false;
    return;
  }
  if (!obj->CompareTag(Constants::Tags::PLAYER)) return;
  isPlayer = true;
  timer = secsForDie;
  player = obj->GetComponent<Player>();
}

void WaterController::OnFrame() {
  if (!isPlayer) return;
  timer -= engine::Time::DeltaTime();
  // Firing clears isPlayer, so health is set to 0 once per start, not again every frame.
  if (timer > 0.0f) return;
  if (Player* swimmer = player.Get()) swimmer->SetHP(0);
  isPlayer = false;
  timer = secsForDie;
}
