// Haptics as gamepad rumble; without a pad (or a pad that cannot rumble) it falls back to no haptics.
#include "engine/input/RumbleHaptics.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace engine {

// Each input is brought into range before the casts, so a NaN or infinity counts as 0 and no motor
// value can wrap around its 16 bits. Intensity 1 with sharpness 0 gives low 65535 and high 32768;
// sharpness 1 swaps the two. A duration above 10 seconds is cut to 10000 ms.
RumbleHaptics::Rumble RumbleHaptics::ToRumble(float intensity, float sharpness, float duration) {
  auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  const float i = unit(intensity), s = unit(sharpness);
  const float seconds = std::isfinite(duration) ? std::clamp(duration, 0.0f, 10.0f) : 0.0f;
  Rumble r;
  r.low = static_cast<std::uint16_t>(std::lround(65535.0f * i * (1.0f - 0.5f * s)));
  r.high = static_cast<std::uint16_t>(std::lround(65535.0f * i * (0.5f + 0.5f * s)));
  r.milliseconds = static_cast<std::uint32_t>(std::lround(seconds * 1000.0f));
  return r;
}

void RumbleHaptics::SetFallbackPreset(HapticPreset preset) { none_.SetFallbackPreset(preset); }

void RumbleHaptics::PlayConstant(float intensity, float sharpness, float duration) {
  const Rumble r = ToRumble(intensity, sharpness, duration);
  // SDL returns 0 when the rumble was accepted; a missing pad or a refusal drops through to none_
  // with the raw, unclamped arguments.
  if (pad_ && SDL_GameControllerRumble(pad_, r.low, r.high, r.milliseconds) == 0) return;
  none_.PlayConstant(intensity, sharpness, duration);
}

}  // namespace engine
