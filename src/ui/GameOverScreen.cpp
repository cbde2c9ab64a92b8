// The screen shown when the game is won; its rate button puts the whole screen away, its
// new-game button asks first.
#include "ui/GameOverScreen.h"

#include <cmath>
#include <cstdio>
#include <algorithm>

#include "engine/events/Registry.h"

namespace {

using Click = engine::Callback<>;

void Listen(const engine::Ref<engine::Button>& button, GameOverScreen* self, void (GameOverScreen::*handler)()) {
  if (button) button->OnClick().Subscribe(Click::Bind(self, handler));
}

// Builds a new Click to unsubscribe with, so it has to name the same object and handler as the
// matching Listen call.
void Unlisten(const engine::Ref<engine::Button>& button, GameOverScreen* self, void (GameOverScreen::*handler)()) {
  if (button) button->OnClick().Unsubscribe(Click::Bind(self, handler));
}

}  // namespace

void GameOverScreen::OnStart() {
  // Show may run before OnStart, and hiding the screen unconditionally here would undo it.
  if (screen && !shown_) screen->SetActive(false);
  if (confirm) confirm->SetActive(false);
  Listen(rate, this, &GameOverScreen::HandleRateClicked);
  Listen(newGame, this, &GameOverScreen::HandleNewGameClicked);
  Listen(newPlanet, this, &GameOverScreen::HandleNewPlanetClicked);
  Listen(confirmYes, this, &GameOverScreen::HandleConfirmYes);
  Listen(confirmNo, this, &GameOverScreen::HandleConfirmNo);
}

// Mirrors the Listen calls in OnStart pair by pair; a button added there needs its line here, or
// it could go on calling a destroyed screen.
void GameOverScreen::OnDestroyed() {
  Unlisten(rate, this, &GameOverScreen::HandleRateClicked);
  Unlisten(newGame, this, &GameOverScreen::HandleNewGameClicked);
  Unlisten(newPlanet, this, &GameOverScreen::HandleNewPlanetClicked);
  Unlisten(confirmYes, this, &GameOverScreen::HandleConfirmYes);
  Unlisten(confirmNo, this, &GameOverScreen::HandleConfirmNo);
}

void GameOverScreen::Show() {
  shown_ = true;
  detailsPending_ = true;
  if (screen) screen->SetActive(true);
  // Also brings the buttons back if the screen was last left with the question up.
  SetConfirming(false);
}

bool GameOverScreen::IsShown() const {
  // Both objects count: the rate button switches off this component's own object, while OnStart
  // and Show switch `screen`.
  return Object().ActiveInHierarchy() && screen && screen->ActiveInHierarchy();
}

bool GameOverScreen::IsConfirming() const { return IsShown() && confirm && confirm->ActiveSelf(); }

void GameOverScreen::OnFrame() {
  // Filled a frame after showing: a won game restored at start shows before the play-time
  // service has read its total.
  if (detailsPending_) FillDetails();
}

void GameOverScreen::FillDetails() {
  // Cleared even when the label or the summary source is absent, so each Show makes one attempt.
  detailsPending_ = false;
  if (details && summary) details->SetText(DetailsText(summary()));
}

std::string GameOverScreen::DetailsText(const Summary& s) {
  // Rounding to whole seconds before splitting keeps the seconds below 60: 59.6 becomes 60 and
  // reads "1 min 00 s", not "0 min 60 s". A negative play time counts as 0.
  const long total = std::lround(std::max(0.0, s.playSeconds));
  char time[48];
  // From one hour on the seconds are dropped: 3725 gives 3725 / 3600 = 1 and 62 % 60 = 2, so "1 h
  // 02 min".
  if (total >= 3600)
    std::snprintf(time, sizeof time, "%ld h %02ld min", total / 3600, total / 60 % 60);
  else
    std::snprintf(time, sizeof time, "%ld min %02ld s", total / 60, total % 60);
  return std::string("Play time ") + time + ", " + std::to_string(s.tilesOpened) +
         (s.tilesOpened == 1 ? " tile opened" : " tiles opened");
}

void GameOverScreen::SetConfirming(bool on) {
  if (confirm) confirm->SetActive(on);
  // The question replaces the screen's own buttons while it is up.
  if (rate) rate->Object().SetActive(!on);
  if (newGame) newGame->Object().SetActive(!on);
  if (newPlanet) newPlanet->Object().SetActive(!on);
}

void GameOverScreen::HandleRateClicked() { Object().SetActive(false); }

void GameOverScreen::HandleNewGameClicked() {
  if (confirm) {
    SetConfirming(true);
  } else {
    OnNewGameConfirmed.Raise();  // nothing to ask with
  }
}

void GameOverScreen::HandleNewPlanetClicked() { OnNewPlanet.Raise(); }

void GameOverScreen::HandleConfirmYes() {
  // The question is put away before the event goes out, so listeners find the screen with its
  // usual buttons back.
  SetConfirming(false);
  OnNewGameConfirmed.Raise();
}

void GameOverScreen::HandleConfirmNo() { SetConfirming(false); }

void GameOverScreen::OnActivated() { engine::Registry<GameOverScreen>::Of(GetScene()).Join(this, addOrder_); }

void GameOverScreen::OnDeactivated() { engine::Registry<GameOverScreen>::Of(GetScene()).Leave(this, addOrder_); }
