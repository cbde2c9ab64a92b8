// A particle effect model: it can be played and counts its plays (drawing is the display's job).
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class ParticleEffect : public Component {
 public:
  /// Starts the effect from its beginning.
  void Play() { ++plays_; }
  int Plays() const { return plays_; }

 private:
  int plays_ = 0;
};

}  // namespace engine
