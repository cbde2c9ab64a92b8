// A progress bar with a count text (a station's task progress, an enemy's health).
#pragma once

#include <string>

#include "core/IVisibility.h"
#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"
#include "engine/visual/Slider.h"
#include "engine/visual/TextLabel.h"

class Progress : public engine::Component, public IVisibility {
 public:
  engine::Ref<engine::Slider> progressBar;        // fractions from 0 to just above 1
  engine::Ref<engine::TextLabel> countTaskText;

  void SetProgressValue(float value);
  void SetCountTask(const std::string& text);
  /// Whether the bar's object is active.
  bool Visibility() const override;
  void SetVisibility(bool visible) override;

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  engine::AddOrder addOrder_;
};
