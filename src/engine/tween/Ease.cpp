// Easing curves: how a tween's progress in time maps to progress in value.
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> * 0.5f;

// A ball dropped from 1 that loses energy on each of three bounces before settling.
float BounceOut(float t) {
  constexpr float kGravity = 7.5625f;
  constexpr float kSpan = 2.75f;
  if (t < 1.0f / kSpan) return kGravity * t * t;
  if (t < 2.0f / kSpan) {
    t -= 1.5f / kSpan;
    return kGravity * t * t + 0.75f;
  }
  if (t < 2.5f / kSpan) {
    t -= 2.25f / kSpan;
    return kGravity * t * t + 0.9375f;
  }
  t -= 2.625f / kSpan;
  return kGravity * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // The ends are pinned so a finished tween lands exactly on its target whatever the curve.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * 2.0f * kHalfPi));
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::OutBounce: return BounceOut(t);
    case Ease::InBounce: return 1.0f - BounceOut(1.0f - t);
    case Ease::OutBack: {
      constexpr float kOvershoot = 1.70158f;
      float u = t - 1.0f;
      return 1.0f + u * u * ((kOvershoot + 1.0f) * u + kOvershoot);
    }
  }
  return t;
}

}  // namespace engine
