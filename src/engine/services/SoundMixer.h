// Mixes the effects being played and the ambient loop into output samples. Play and the volumes
// are called from the game's thread, Mix from the audio device's; a lock keeps them apart.
#pragma once

#include <array>
#include <mutex>
#include <vector>

#include "engine/services/SoundService.h"

namespace engine {

class SoundMixer : public SoundService {
 public:
  /// At most this many effects sound at once; a new one beyond it replaces the oldest.
  static constexpr int kMaxVoices = 12;
  /// The same effect started again within this time is not started twice (a burst of pick-ups).
  static constexpr float kRetriggerSeconds = 0.03f;

  /// Makes every sound for `sampleRate` samples a second.
  explicit SoundMixer(int sampleRate);

  void Play(SoundEffect effect) override;
  void SetVolumes(const SoundVolumes& volumes) override;
  void SetHeld(bool held) override;

  /// Writes `frames` frames of `channels` interleaved samples (the same sound on every channel).
  void Mix(float* out, int frames, int channels);

  int SampleRate() const { return rate_; }
  int Voices() const;
  /// The gain effects are played at now (master × effects, 0 when muted).
  float EffectGain() const;
  float AmbientGain() const;

  /// How loud the loop is against the effects: quiet, under everything.
  static constexpr float kAmbientLevel = 0.5f;

 private:
  struct Voice {
    int effect = 0;
    std::size_t at = 0;
    long long started = 0;
  };

  int rate_;
  std::array<std::vector<float>, kSoundEffectCount> effects_;
  std::vector<float> ambient_;
  mutable std::mutex lock_;
  std::vector<Voice> voices_;
  std::array<long long, kSoundEffectCount> lastStart_;
  long long clock_ = 0;  // frames mixed so far
  std::size_t ambientAt_ = 0;
  SoundVolumes volumes_;
  bool held_ = false;
  float effectGain_ = 0.0f, ambientGain_ = 0.0f;  // where the last block ended, for smooth changes
};

}  // namespace engine
