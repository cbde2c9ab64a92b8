// The screen shown when the game is won; its rate button puts the whole screen away.
#pragma once

#include "engine/scene/Component.h"
#include "engine/visual/Button.h"

class GameOverScreen : public engine::Component {
 public:
  engine::Ref<engine::Button> rate;
  engine::Ref<engine::SceneObject> screen;

  void Show();

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  void HandleRateClicked();
};
