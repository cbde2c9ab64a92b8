// A component that draws part of the HUD each displayed frame (never called in headless runs).
#pragma once

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"
#include "engine/visual/HudPainter.h"

namespace engine {

/// The display calls OnHud of every active panel after the 3D view is drawn, in ascending `order`
/// (scene order among equals); later panels draw on top.
class HudPanel : public Component {
 public:
  int order = 0;

  /// Draws this panel; called once per displayed frame, after every frame hook.
  virtual void OnHud(HudPainter& painter) = 0;

 protected:
  // Join and leave the scene's registry of panels: a panel overriding them calls these.
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  AddOrder addOrder_;
};

}  // namespace engine
