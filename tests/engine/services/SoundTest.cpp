// The sounds made in code and the mixer that plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/services/Random.h"
#include "engine/services/SoundMixer.h"
#include "engine/services/SoundSynth.h"

using namespace engine;

namespace {

// Checks the generated sounds as plain sample arrays, then the mixer's output against those same
// arrays. The synth tests measure length, peak, loudness and likeness, and the mixer tests pull
// blocks of frames and compare them with samples they work out themselves. Mixing moves time
// forward: each block continues the ambient loop and the playing effects where the last one
// stopped, so the order and size of the blocks matter.
constexpr int kRate = 48000;

float Peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

float Rms(const std::vector<float>& s) {
  double sum = 0.0;
  for (float v : s) sum += double(v) * v;
  // An empty sound counts as silent, which also avoids dividing by zero.
  return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / s.size()));
}

/// How alike two sounds are at their start: 1 the same shape, 0 unrelated.
float Likeness(const std::vector<float>& a, const std::vector<float>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  // The size of the product sum is taken, so an inverted copy counts as alike: {1, 0} against {-2,
  // 0} gives 2 / sqrt(1 * 4) = 1. A silent sound gives 0 instead of a division by zero.
  return aa > 0 && bb > 0 ? static_cast<float>(std::fabs(ab) / std::sqrt(aa * bb)) : 0.0f;
}

SoundEffect Effect(int i) { return static_cast<SoundEffect>(i); }

std::vector<float> Mixed(SoundMixer& mixer, int frames, int channels = 1) {
  // Filled with 99, far outside the sample range, so a sample the mixer fails to write shows up in
  // the checks.
  std::vector<float> out(static_cast<std::size_t>(frames) * channels, 99.0f);
  mixer.Mix(out.data(), frames, channels);
  return out;
}

}  // namespace

TEST(SoundSynth, EveryEffectIsShortAudibleBoundedAndStartsAndEndsInSilence) {
  for (int i = 0; i < kSoundEffectCount; ++i) {
    SCOPED_TRACE(SoundEffectName(Effect(i)));
    const std::vector<float> s = SoundSynth::Effect(Effect(i), kRate);
    const float seconds = static_cast<float>(s.size()) / kRate;
    EXPECT_GE(seconds, 0.08f);
    EXPECT_LE(seconds, 2.0f);
    EXPECT_GT(Peak(s), 0.15f) << "heard";
    EXPECT_LT(Peak(s), 1.0f) << "never clipped on its own";
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); }));
    EXPECT_LT(std::fabs(s.front()), 1e-3f) << "no click at the start";
    EXPECT_LT(std::fabs(s.back()), 1e-3f) << "no click at the end";
    EXPECT_EQ(s, SoundSynth::Effect(Effect(i), kRate)) << "the same every time";
  }
}

TEST(SoundSynth, NoTwoEffectsSoundAlike) {
  std::vector<std::vector<float>> all;
  for (int i = 0; i < kSoundEffectCount; ++i) all.push_back(SoundSynth::Effect(Effect(i), kRate));
  // Starting b after a compares each pair once and never a sound with itself, which would give 1.
  for (int a = 0; a < kSoundEffectCount; ++a)
    for (int b = a + 1; b < kSoundEffectCount; ++b)
      EXPECT_LT(Likeness(all[a], all[b]), 0.5f) << SoundEffectName(Effect(a)) << " and " << SoundEffectName(Effect(b));
}

TEST(SoundSynth, TheAmbientLoopIsQuietAndItsSeamIsNoStep) {
  const std::vector<float> loop = SoundSynth::Ambient(kRate);
  ASSERT_GT(loop.size(), static_cast<std::size_t>(kRate * 4)) << "long enough not to be heard repeating";
  EXPECT_GT(Rms(loop), 0.005f);
  EXPECT_LT(Rms(loop), 0.1f) << "under the effects";
  // The loop's own largest step between neighbouring samples is the yardstick: a jump from last to
  // first no bigger than that does not stand out.
  float largestStep = 0.0f;
  for (std::size_t i = 1; i < loop.size(); ++i) largestStep = std::max(largestStep, std::fabs(loop[i] - loop[i - 1]));
  EXPECT_LE(std::fabs(loop.front() - loop.back()), largestStep) << "the loop's end runs into its start";
}

TEST(SoundSynth, MakingSoundsLeavesTheSharedRandomSourceAlone) {
  Random::Seed(7);
  const float expected = Random::Value();
  // Seeded again so that the only thing between the seed and the draw is building the mixer; a
  // single shared draw in there would shift the next value.
  Random::Seed(7);
  SoundMixer mixer(kRate);
  EXPECT_EQ(Random::Value(), expected) << "a seeded game draws the same numbers with sound as without";
}

TEST(SoundMixer, VolumesMuteAndHoldScaleWhatIsHeard) {
  struct Case {
    const char* name;
    SoundVolumes volumes;
    bool held;
    float effectGain, ambientGain;
  };
  // The gains of -1 in the held row are placeholders, since that case leaves the loop before they
  // are used.
  const Case cases[] = {
      {"full", {1.0f, 1.0f, false}, false, 1.0f, SoundMixer::kAmbientLevel},
      {"master half", {0.5f, 1.0f, false}, false, 0.5f, 0.5f * SoundMixer::kAmbientLevel},
      {"effects off, loop stays", {1.0f, 0.0f, false}, false, 0.0f, SoundMixer::kAmbientLevel},
      {"muted", {1.0f, 1.0f, true}, false, 0.0f, 0.0f},
      {"out of range is clamped", {7.0f, -3.0f, false}, false, 0.0f, SoundMixer::kAmbientLevel},
      {"held", {1.0f, 1.0f, false}, true, -1.0f, -1.0f},
  };
  const std::vector<float> chop = SoundSynth::Effect(SoundEffect::Chop, kRate);
  const std::vector<float> ambient = SoundSynth::Ambient(kRate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundMixer mixer(kRate);
    mixer.SetVolumes(c.volumes);
    // This block also moves the ambient loop on by 256 frames before the effect starts.
    Mixed(mixer, 256);  // the gains settle
    mixer.SetHeld(c.held);
    mixer.Play(SoundEffect::Chop);
    const std::vector<float> out = Mixed(mixer, 1000);
    if (c.held) {
      EXPECT_EQ(Peak(out), 0.0f);
      EXPECT_EQ(mixer.Voices(), 0) << "nothing starts while held";
      continue;
    }
    for (int i : {10, 200, 999}) {
      // The effect starts with this block but the loop is 256 frames in, so output sample 10 is
      // chop[10] plus ambient[266], each times its gain.
      const float expected = chop[i] * c.effectGain + ambient[256 + i] * c.ambientGain;
      EXPECT_NEAR(out[i], expected, 1e-4f) << "sample " << i;
    }
  }
}

TEST(SoundMixer, EffectsOverlapEndAndAreCappedWithoutClipping) {
  SoundMixer mixer(kRate);
  mixer.SetVolumes({1.0f, 1.0f, false});
  mixer.Play(SoundEffect::Win);
  mixer.Play(SoundEffect::Win);  // the same effect at the same moment starts once
  mixer.Play(SoundEffect::Hit);
  EXPECT_EQ(mixer.Voices(), 2);
  // One frame more than the hit's length, so its voice is finished while the longer fanfare still
  // has samples left.
  Mixed(mixer, static_cast<int>(SoundSynth::Effect(SoundEffect::Hit, kRate).size()) + 1);
  EXPECT_EQ(mixer.Voices(), 1) << "the hit ended, the fanfare plays on";

  for (int i = 0; i < 3 * SoundMixer::kMaxVoices; ++i) {
    mixer.Play(Effect(i % kSoundEffectCount));
    // Mixing just past the retrigger time lets a repeat of the same effect start again, so the
    // voice cap is what limits the count.
    Mixed(mixer, static_cast<int>(SoundMixer::kRetriggerSeconds * kRate) + 1);
  }
  EXPECT_LE(mixer.Voices(), SoundMixer::kMaxVoices);
  // All effects start at the same moment on top of voices still playing, to push the sum as high
  // as possible.
  for (int i = 0; i < kSoundEffectCount; ++i) mixer.Play(Effect(i));
  const std::vector<float> loud = Mixed(mixer, 4000, 2);
  EXPECT_LE(Peak(loud), 1.0f) << "many sounds at once are rounded off, not wrapped or clipped hard";
  // Stereo frames are interleaved, left then right, hence the step of two.
  for (std::size_t i = 0; i < loud.size(); i += 2) ASSERT_EQ(loud[i], loud[i + 1]) << "both channels alike";
}

TEST(SoundMixer, MutingGlidesDownInsteadOfClicking) {
  SoundMixer mixer(kRate);
  mixer.SetVolumes({1.0f, 1.0f, false});
  mixer.Play(SoundEffect::Win);
  const std::vector<float> before = Mixed(mixer, 4800);  // inside the fanfare's first note
  mixer.SetVolumes({1.0f, 1.0f, true});
  // 480 frames are 10 ms at 48000 Hz, the time allowed for the glide to reach zero.
  const std::vector<float> after = Mixed(mixer, 480);
  float largestStep = 0.0f;
  for (std::size_t i = 1; i < before.size(); ++i) largestStep = std::max(largestStep, std::fabs(before[i] - before[i - 1]));
  // An instant mute would drop from the last sample straight to 0; the first muted sample may move
  // only half as much again as the fanfare's own largest step.
  EXPECT_LE(std::fabs(after.front() - before.back()), largestStep * 1.5f);
  EXPECT_EQ(after.back(), 0.0f) << "silent by the end of the block";
  EXPECT_EQ(Peak(Mixed(mixer, 480)), 0.0f);
}
