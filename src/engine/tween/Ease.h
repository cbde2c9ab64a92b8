// Easing curves: how a tween's progress in time maps to progress in value.
#pragma once

namespace engine {

enum class Ease { Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, OutBounce, InBounce, OutBack };

/// The curve's value at time fraction t: exactly 0 for t <= 0 and exactly 1 for t >= 1; OutBack
/// overshoots past 1 in between.
float Evaluate(Ease ease, float t);

}  // namespace engine
