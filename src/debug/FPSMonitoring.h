// Shows the measured frame rate in a text, coloured by how high it is (development aid).
#pragma once

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"
#include "engine/visual/Color.h"
#include "engine/visual/TextLabel.h"

class FPSMonitoring : public engine::Component {
 public:
  static constexpr engine::Color kHighColor{1.0f, 0.0f, 0.0f, 1.0f};             // above 90
  static constexpr engine::Color kMediumColor{0.7735849f, 0.3701203f, 0.0f, 1.0f};  // above 60
  static constexpr engine::Color kLowColor{0.0f, 0.0f, 0.0f, 1.0f};              // 60 or below

  /// The colour the label takes at `rate` frames a second.
  static engine::Color ColorForRate(int rate);

  engine::Ref<engine::TextLabel> fpsLabel;
  float pollingTime = 1.0f;  // seconds per measuring window
  float time = 0.0f;         // accumulated in the current window
  int frameCount = 0;        // frames in the current window

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

 private:
  engine::AddOrder addOrder_;
};
