// The small world-space view above a station: its output icons and a progress bar.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/IVisibility.h"
#include "crafting/CraftSprites.h"
#include "crafting/Progress.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/visual/SpriteRenderer.h"

class CraftStationView : public engine::Component, public IVisibility {
 public:
  /// A machine's view: a copy of `prefab` under the station's object, at `spawnPoint` or else at
  /// the machine's own place. Nullptr, after one error line naming `machineKind`, when the
  /// template holds no view.
  static CraftStationView* CreateFor(engine::Component& machine, const engine::Template& prefab,
                                     const engine::SceneObject* spawnPoint, engine::Transform& station,
                                     const std::string& machineKind);
  /// Shows these output icons with the progress bar hidden until work starts.
  void ShowIdle(const std::vector<std::shared_ptr<const engine::Sprite>>& icons);
  /// The station's progress through its current task, 0..1.
  void ShowProcessing(float value);
  /// The bar shows while tasks wait, with their count.
  void ShowCountTasks(int count);
  /// Keeps an open menu on the screen just above `anchor`.
  static void PlaceMenuAbove(engine::Transform& menu, const engine::SceneObject& anchor);

  engine::Ref<engine::SpriteRenderer> resourceIcon;  // the first output icon, template of the others
  engine::Ref<Progress> progress;

  /// The first sprite goes into resourceIcon, each further one into a new copy of it beside it.
  /// Nothing happens for an empty list; copies from earlier calls stay.
  void SetOutputResourceIcon(const std::vector<SpritePtr>& sprites);
  Progress* GetProgress() const { return progress.Get(); }
  bool Visibility() const override;
  void SetVisibility(bool visible) override;
};
