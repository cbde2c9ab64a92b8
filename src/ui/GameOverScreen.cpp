// The screen shown when the game is won; its rate button puts the whole screen away.
#include "ui/GameOverScreen.h"

void GameOverScreen::OnStart() {
  if (screen) screen->SetActive(false);
  if (rate) rate->OnClick().Subscribe(engine::Callback<>::Bind(this, &GameOverScreen::HandleRateClicked));
}

void GameOverScreen::OnDestroyed() {
  if (rate) rate->OnClick().Unsubscribe(engine::Callback<>::Bind(this, &GameOverScreen::HandleRateClicked));
}

void GameOverScreen::Show() {
  if (screen) screen->SetActive(true);
}

void GameOverScreen::HandleRateClicked() { Object().SetActive(false); }
