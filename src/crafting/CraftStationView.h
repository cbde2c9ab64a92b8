// The small world-space view above a station: its output icons and a progress bar.
#pragma once

#include <vector>

#include "core/IVisibility.h"
#include "crafting/CraftIcons.h"
#include "crafting/Progress.h"
#include "engine/scene/Component.h"
#include "engine/visual/SpriteRenderer.h"

class CraftStationView : public engine::Component, public IVisibility {
 public:
  engine::Ref<engine::SpriteRenderer> resourceIcon;  // the first output icon, template of the others
  engine::Ref<Progress> progress;

  /// The first sprite goes into resourceIcon, each further one into a new copy of it beside it.
  /// Nothing happens for an empty list; copies from earlier calls stay.
  void SetOutputResourceIcon(const std::vector<SpritePtr>& sprites);
  Progress* GetProgress() const { return progress.Get(); }
  bool Visibility() const override;
  void SetVisibility(bool visible) override;
};
