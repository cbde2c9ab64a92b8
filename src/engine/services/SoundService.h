// The game's sounds: short effects on events and a quiet ambient loop, with master and effects
// volume and mute. Game folders call Current(); the display side installs a real output.
#pragma once

#include <array>

namespace engine {

enum class SoundEffect { Chop, Mine, PickUp, PayIn, TileOpen, CraftDone, Hit, Hurt, Win };
inline constexpr int kSoundEffectCount = 9;

/// "chop", "mine", ... (log lines and tests).
const char* SoundEffectName(SoundEffect effect);

struct SoundVolumes {
  float master = 0.8f;   // 0..1, everything
  float effects = 1.0f;  // 0..1, effects only (the ambient loop follows master alone)
  bool muted = false;
};

class SoundService {
 public:
  virtual ~SoundService() = default;
  /// Starts one effect now; effects overlap.
  virtual void Play(SoundEffect effect) = 0;
  virtual void SetVolumes(const SoundVolumes& volumes) = 0;
  /// Holds every sound (the game is away: unfocused, minimised); false lets them go on.
  virtual void SetHeld(bool held) = 0;

  /// The service in use; a silent one until the display side installs an output.
  static SoundService& Current();
  static void SetCurrent(SoundService* service);
};

/// No output: counts what was asked for (tests read it) and opens nothing.
class NoSound : public SoundService {
 public:
  void Play(SoundEffect effect) override { ++played[static_cast<int>(effect)]; }
  void SetVolumes(const SoundVolumes& v) override { volumes = v; }
  void SetHeld(bool h) override { held = h; }
  int Played(SoundEffect effect) const { return played[static_cast<int>(effect)]; }

  std::array<int, kSoundEffectCount> played{};
  SoundVolumes volumes;
  bool held = false;
};

}  // namespace engine
