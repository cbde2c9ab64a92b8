// The game's sounds made in code: every effect and the ambient loop as mono samples in -1..1.
// The same sample rate always gives the same samples (noise comes from a private generator, so
// making sounds never moves the game's shared random source).
#pragma once

#include <vector>

#include "engine/services/SoundService.h"

namespace engine {

class SoundSynth {
 public:
  /// One effect: starts and ends at silence, peaks below 1.
  static std::vector<float> Effect(SoundEffect effect, int sampleRate);
  /// A quiet loop of wind and a soft chord; its end runs into its start without a step.
  static std::vector<float> Ambient(int sampleRate);
};

}  // namespace engine
