// A screen slider: a value shown between a minimum and a maximum.
#include "engine/visual/Slider.h"

#include <algorithm>

namespace engine {

float Slider::Fill() const {
  if (maxValue <= minValue) return 0.0f;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

}  // namespace engine
