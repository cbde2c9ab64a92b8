// Haptics as gamepad rumble; without a pad (or a pad that cannot rumble) it falls back to no haptics.
#pragma once

#include <cstdint>

#include "engine/services/HapticsService.h"

struct _SDL_GameController;

namespace engine {

class RumbleHaptics : public HapticsService {
 public:
  /// Motor strengths (0..65535) and length of one rumble.
  struct Rumble {
    std::uint16_t low = 0;
    std::uint16_t high = 0;
    std::uint32_t milliseconds = 0;
  };
  /// Intensity drives both motors; sharpness shifts the weight to the high-frequency one.
  static Rumble ToRumble(float intensity, float sharpness, float duration);

  /// The pad to rumble, or nullptr when none is connected. Not owned.
  void SetController(_SDL_GameController* pad) { pad_ = pad; }
  bool HasController() const { return pad_ != nullptr; }

  void SetFallbackPreset(HapticPreset preset) override;
  void PlayConstant(float intensity, float sharpness, float duration) override;

 private:
  _SDL_GameController* pad_ = nullptr;
  NoHaptics none_;
};

}  // namespace engine
