/*
 * Renders every effect and the ambient loop once at construction, then adds the sounding ones
 * together block by block. Play only appends a voice, which is a read position into a rendered
 * effect; Mix advances those positions, applies the gains and drops voices that have run out. Time
 * is counted in mixed frames, so retrigger spacing and voice age follow the output, not a wall
 * clock.
 */
#include "engine/services/SoundMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/services/SoundSynth.h"

namespace engine {
namespace {

// The finite test comes first because clamp would let NaN through; infinity also becomes 0, not 1.
float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

/// Leaves quiet samples alone and rounds loud peaks off below 1 instead of clipping them.
float Limit(float x) {
  constexpr float kKnee = 0.8f;
  const float a = std::fabs(x);
  if (a <= kKnee) return x;
  const float over = a - kKnee;
  // The excess is squeezed into the 0.2 left above the knee: an input of 1.0 gives 0.8 + 0.2 * 0.2
  // / 0.4 = 0.9, and larger peaks approach 1.
  const float soft = kKnee + (1.0f - kKnee) * over / (over + (1.0f - kKnee));
  return x < 0.0f ? -soft : soft;
}

}  // namespace

SoundMixer::SoundMixer(int sampleRate) : rate_(std::max(8000, sampleRate)) {
  for (int i = 0; i < kSoundEffectCount; ++i) effects_[i] = SoundSynth::Effect(static_cast<SoundEffect>(i), rate_);
  ambient_ = SoundSynth::Ambient(rate_);
  // Far enough in the past that each effect's first Play passes the retrigger test while the clock
  // is still 0.
  lastStart_.fill(-1000000000LL);
  effectGain_ = EffectGain();
  ambientGain_ = AmbientGain();
}

void SoundMixer::Play(SoundEffect effect) {
  const int e = static_cast<int>(effect);
  if (e < 0 || e >= kSoundEffectCount) return;
  std::lock_guard guard(lock_);
  // Effects asked for while held are dropped, not queued.
  if (held_) return;
  // At 48000 samples a second the gap is 1440 frames. The clock moves only in Mix, so repeats of
  // one effect between two blocks collapse into one.
  if (clock_ - lastStart_[e] < static_cast<long long>(kRetriggerSeconds * rate_)) return;
  lastStart_[e] = clock_;
  if (static_cast<int>(voices_.size()) >= kMaxVoices)
    voices_.erase(std::min_element(voices_.begin(), voices_.end(),
                                   [](const Voice& a, const Voice& b) { return a.started < b.started; }));
  voices_.push_back({e, 0, clock_});
}

void SoundMixer::SetVolumes(const SoundVolumes& volumes) {
  std::lock_guard guard(lock_);
  volumes_ = {Unit(volumes.master), Unit(volumes.effects), volumes.muted};
}

void SoundMixer::SetHeld(bool held) {
  std::lock_guard guard(lock_);
  held_ = held;
}

int SoundMixer::Voices() const {
  std::lock_guard guard(lock_);
  return static_cast<int>(voices_.size());
}

float SoundMixer::EffectGain() const { return volumes_.muted ? 0.0f : volumes_.master * volumes_.effects; }
float SoundMixer::AmbientGain() const { return volumes_.muted ? 0.0f : volumes_.master * kAmbientLevel; }

void SoundMixer::Mix(float* out, int frames, int channels) {
  if (frames <= 0 || channels <= 0) return;
  std::lock_guard guard(lock_);
  // Neither the clock nor any read position moves here, so sounds resume where they stopped.
  if (held_) {
    std::fill(out, out + static_cast<std::size_t>(frames) * channels, 0.0f);
    return;
  }
  // Gains glide across the block: a volume change or a mute is never a click.
  const float effectTo = EffectGain(), ambientTo = AmbientGain();
  const float step = 1.0f / static_cast<float>(frames);
  for (int i = 0; i < frames; ++i) {
    // Runs up to exactly 1: with 4 frames it is 0.25, 0.5, 0.75, 1, so the block ends on the
    // target gain.
    const float k = static_cast<float>(i + 1) * step;
    const float eg = effectGain_ + (effectTo - effectGain_) * k;
    const float ag = ambientGain_ + (ambientTo - ambientGain_) * k;
    float sum = 0.0f;
    for (Voice& v : voices_) {
      const std::vector<float>& samples = effects_[v.effect];
      // A voice can run out mid-block; it then adds nothing until it is erased below.
      if (v.at < samples.size()) sum += samples[v.at++];
    }
    float s = sum * eg;
    if (!ambient_.empty()) {
      s += ambient_[ambientAt_] * ag;
      if (++ambientAt_ >= ambient_.size()) ambientAt_ = 0;
    }
    s = Limit(s);
    for (int c = 0; c < channels; ++c) out[static_cast<std::size_t>(i) * channels + c] = s;
  }
  effectGain_ = effectTo;
  ambientGain_ = ambientTo;
  clock_ += frames;
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [this](const Voice& v) { return v.at >= effects_[v.effect].size(); }),
                voices_.end());
}

}  // namespace engine
