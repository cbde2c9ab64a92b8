// The screen shown when the game is won: what was achieved, a rate button that puts the whole
// screen away, and a new-game button that asks before anything is cleared.
#pragma once

#include <functional>
#include <string>

#include "engine/events/AddOrder.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/visual/Button.h"
#include "engine/visual/TextLabel.h"

class GameOverScreen : public engine::Component {
 public:
  engine::Ref<engine::Button> rate;
  engine::Ref<engine::SceneObject> screen;

  // Optional parts (a screen without them still shows and rates).
  engine::Ref<engine::TextLabel> details;       // play time and tiles opened
  engine::Ref<engine::Button> newGame;
  engine::Ref<engine::Button> newPlanet;        // plays a newly made planet; this one's save is kept
  engine::Ref<engine::SceneObject> confirm;     // the question shown after newGame, with its two buttons
  engine::Ref<engine::Button> confirmYes;
  engine::Ref<engine::Button> confirmNo;

  struct Summary {
    double playSeconds = 0.0;
    int tilesOpened = 0;
  };
  /// What the details line reports; asked for in the first frame the screen is shown.
  std::function<Summary()> summary;

  /// Raised once the player has confirmed a new game.
  engine::Event<> OnNewGameConfirmed;
  /// Raised when the player asks for a new planet (nothing is lost, so nothing is asked).
  engine::Event<> OnNewPlanet;

  void Show();
  bool IsShown() const;
  /// True while the new-game question is up.
  bool IsConfirming() const;

  /// "Play time 4 min 07 s, 15 tiles opened".
  static std::string DetailsText(const Summary& summary);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  engine::AddOrder addOrder_;
  void HandleRateClicked();
  void HandleNewGameClicked();
  void HandleNewPlanetClicked();
  void HandleConfirmYes();
  void HandleConfirmNo();
  void SetConfirming(bool on);
  void FillDetails();

  bool shown_ = false;           // shown before start (a won game restored) stays shown
  bool detailsPending_ = false;
};
