// A particle effect: it can be played and counts its plays. With a burst set, each play throws
// small bits out of the effect's place that fly off, shrink and vanish; they are only made while
// something draws the main camera, so headless runs spend nothing on them.
#pragma once

#include "engine/scene/Component.h"
#include "engine/visual/Color.h"

namespace engine {

struct ParticleBurst {
  int count = 0;            // bits per play; 0 plays nothing visible
  Color color = Color::White();
  float speed = 1.5f;       // world units a second at the start
  float size = 0.08f;       // world size of one bit
  float lifetime = 0.45f;   // seconds until a bit is gone
  float spread = 0.9f;      // 0 throws along the effect's up only, 1 anywhere above its ground
};

class ParticleEffect : public Component {
 public:
  ParticleBurst burst;
  /// Plays once as the effect starts (an effect made from a template for one moment).
  bool playOnStart = false;
  /// Seconds after the start at which the effect removes its own object; 0 keeps it.
  float removeAfter = 0.0f;

  /// Starts the effect from its beginning.
  void Play();
  int Plays() const { return plays_; }
  /// Bits thrown so far over every play.
  int Emitted() const { return emitted_; }

 protected:
  void OnStart() override;

 private:
  void Emit();

  int plays_ = 0;
  int emitted_ = 0;
  unsigned seed_ = 0x9e3779b9u;  // its own draws: the game's shared random sequence stays untouched
};

}  // namespace engine
