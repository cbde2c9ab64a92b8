#include "engine/services/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530718f;

/// White noise in -1..1 from a fixed seed.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

/// One-pole low-pass; `cutoff` in Hz.
class LowPass {
 public:
  LowPass(float cutoff, int rate) : a_(1.0f - std::exp(-kTwoPi * cutoff / static_cast<float>(rate))) {}
  float operator()(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_;
  float y_ = 0.0f;
};

/// A sound of `seconds`, sample by sample from `f(t, i)`; the first and last few milliseconds
/// fade so it never starts or stops with a click.
template <typename F>
std::vector<float> Render(float seconds, int rate, F f) {
  const int n = std::max(1, static_cast<int>(seconds * static_cast<float>(rate)));
  std::vector<float> out(static_cast<std::size_t>(n));
  const int fade = std::max(1, rate / 400);  // 2.5 ms
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    float edge = 1.0f;
    if (i < fade) edge = static_cast<float>(i) / fade;
    if (n - 1 - i < fade) edge = std::min(edge, static_cast<float>(n - 1 - i) / fade);
    out[static_cast<std::size_t>(i)] = f(t) * edge;
  }
  return out;
}

float Decay(float t, float perSecond) { return std::exp(-t * perSecond); }

/// A sine whose frequency glides from `from` to `to` over `seconds` (phase kept continuous).
class Glide {
 public:
  Glide(float from, float to, float seconds, int rate) : from_(from), to_(to), seconds_(seconds), rate_(rate) {}
  float operator()(float t) {
    const float k = std::min(1.0f, t / seconds_);
    phase_ += kTwoPi * (from_ + (to_ - from_) * k) / static_cast<float>(rate_);
    return std::sin(phase_);
  }

 private:
  float from_, to_, seconds_;
  int rate_;
  float phase_ = 0.0f;
};

/// Notes one after another, each a soft bell of `ring` seconds, summed.
float Notes(float t, const float* hz, int count, float gap, float ring, float decay) {
  float v = 0.0f;
  for (int k = 0; k < count; ++k) {
    const float s = t - gap * static_cast<float>(k);
    if (s < 0.0f || s > ring) continue;
    const float attack = std::min(1.0f, s * 200.0f);
    v += attack * Decay(s, decay) * (std::sin(kTwoPi * hz[k] * s) + 0.3f * std::sin(kTwoPi * hz[k] * 2.0f * s));
  }
  return v;
}

}  // namespace

std::vector<float> SoundSynth::Effect(SoundEffect effect, int rate) {
  switch (effect) {
    case SoundEffect::Chop: {  // a dull knock with a woody crack
      Noise noise(11);
      LowPass wood(1400.0f, rate);
      Glide knock(210.0f, 120.0f, 0.12f, rate);
      return Render(0.16f, rate, [&](float t) {
        return 0.55f * Decay(t, 28.0f) * knock(t) + 0.5f * Decay(t, 60.0f) * wood(noise.Next());
      });
    }
    case SoundEffect::Mine: {  // stone on metal: a bright, inharmonic clink
      Noise noise(23);
      return Render(0.3f, rate, [&](float t) {
        const float ring = std::sin(kTwoPi * 1230.0f * t) + 0.6f * std::sin(kTwoPi * 1870.0f * t) +
                           0.35f * std::sin(kTwoPi * 2710.0f * t);
        return 0.22f * Decay(t, 16.0f) * ring + 0.35f * Decay(t, 180.0f) * noise.Next();
      });
    }
    case SoundEffect::PickUp: {  // a short rising blip
      Glide up(620.0f, 1240.0f, 0.1f, rate);
      return Render(0.12f, rate, [&](float t) { return 0.35f * Decay(t, 14.0f) * up(t); });
    }
    case SoundEffect::PayIn: {  // two coin notes
      const float hz[] = {987.8f, 1318.5f};
      return Render(0.32f, rate, [&](float t) { return 0.28f * Notes(t, hz, 2, 0.075f, 0.25f, 14.0f); });
    }
    case SoundEffect::TileOpen: {  // a soft swell and a rising chord
      Noise noise(37);
      LowPass air(900.0f, rate);
      const float hz[] = {523.3f, 659.3f, 784.0f};
      return Render(0.8f, rate, [&](float t) {
        const float swell = std::sin(std::min(t / 0.35f, 1.0f) * 3.14159f) * 0.5f;
        return 0.6f * swell * air(noise.Next()) + 0.22f * Notes(t, hz, 3, 0.09f, 0.7f, 5.0f);
      });
    }
    case SoundEffect::CraftDone: {  // a bell
      return Render(0.6f, rate, [&](float t) {
        const float bell = std::sin(kTwoPi * 880.0f * t) + 0.5f * std::sin(kTwoPi * 2217.0f * t) +
                           0.25f * std::sin(kTwoPi * 3520.0f * t);
        return 0.25f * std::min(1.0f, t * 300.0f) * Decay(t, 6.0f) * bell;
      });
    }
    case SoundEffect::Hit: {  // a punchy thump
      Noise noise(41);
      LowPass body(800.0f, rate);
      Glide thump(150.0f, 60.0f, 0.1f, rate);
      return Render(0.14f, rate, [&](float t) {
        return 0.6f * Decay(t, 30.0f) * thump(t) + 0.45f * Decay(t, 45.0f) * body(noise.Next());
      });
    }
    case SoundEffect::Hurt: {  // a falling, buzzy groan
      Glide down(420.0f, 180.0f, 0.25f, rate);
      LowPass soft(1800.0f, rate);
      return Render(0.28f, rate, [&](float t) {
        const float s = down(t);
        return 0.4f * Decay(t, 7.0f) * soft(s > 0.0f ? 0.8f : -0.8f) + 0.1f * s;
      });
    }
    case SoundEffect::Win: {  // a short fanfare
      const float hz[] = {523.3f, 659.3f, 784.0f, 1046.5f, 784.0f, 1046.5f};
      return Render(1.5f, rate, [&](float t) { return 0.2f * Notes(t, hz, 6, 0.14f, 0.8f, 3.5f); });
    }
  }
  return {};
}

std::vector<float> SoundSynth::Ambient(int rate) {
  constexpr float kSeconds = 8.0f;
  const int n = static_cast<int>(kSeconds * static_cast<float>(rate));
  // Wind: low-passed noise swelling twice per loop. The chord's notes make whole cycles over the
  // loop, so only the noise needs its ends blended.
  Noise noise(53);
  LowPass wind(450.0f, rate), wind2(450.0f, rate);
  std::vector<float> out(static_cast<std::size_t>(n));
  const float chord[] = {110.0f, 165.0f, 220.0f, 277.5f};  // whole cycles in 8 s
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float gust = 0.6f + 0.4f * std::sin(kTwoPi * t * 2.0f / kSeconds);
    float pad = 0.0f;
    for (int k = 0; k < 4; ++k)
      pad += std::sin(kTwoPi * chord[k] * t) * (0.5f + 0.5f * std::sin(kTwoPi * t * (k + 1) / kSeconds));
    out[static_cast<std::size_t>(i)] = 0.16f * gust * wind2(wind(noise.Next())) * 4.0f + 0.018f * pad;
  }
  // Blend the last half second into the first, so the loop's seam is not heard.
  const int blend = rate / 2;
  for (int i = 0; i < blend; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(blend);
    float& head = out[static_cast<std::size_t>(i)];
    const float tail = out[static_cast<std::size_t>(n - blend + i)];
    head = head * k + tail * (1.0f - k);
  }
  out.resize(static_cast<std::size_t>(n - blend));
  return out;
}

}  // namespace engine
