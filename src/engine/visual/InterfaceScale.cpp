/*
 * Holds the process-wide interface factor and derives one from DPI and the player's setting.
 */
#include "engine/visual/InterfaceScale.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
float g_factor = 1.0f;

// Infinity also becomes 1, not the nearest limit.
float Clamp(float v) { return std::isfinite(v) ? std::clamp(v, InterfaceScale::kSmallest, InterfaceScale::kLargest) : 1.0f; }
}  // namespace

float InterfaceScale::Factor() { return g_factor; }

void InterfaceScale::SetFactor(float factor) { g_factor = Clamp(factor); }

float InterfaceScale::From(float dpi, float setting) {
  const float display = std::isfinite(dpi) && dpi > 0.0f ? dpi / 96.0f : 1.0f;
  // 144 DPI with a setting of 1.5 gives 2.25.
  return Clamp(display * (std::isfinite(setting) ? setting : 1.0f));
}

}  // namespace engine
