// A screen slider (the headless model the display draws): a value shown between a minimum and a maximum.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class Slider : public Component {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;

  /// The value as set (it may lie outside the range).
  float Value() const { return value_; }
  void SetValue(float value) { value_ = value; }
  /// How full the bar is drawn, 0..1: values beyond the range show as empty or full.
  float Fill() const;

 private:
  float value_ = 0.0f;
};

}  // namespace engine
