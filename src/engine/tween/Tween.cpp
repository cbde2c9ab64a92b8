// One timed change of a value (a position, a scale, a colour...), run by its scene's TweenManager.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

// Frame deltas summed in float land a hair short of round durations; without this slack a 1 s
// tween at 60 frames per second would take 61 frames.
constexpr float kTimeSlack = 1e-5f;

}  // namespace

Tween::Tween(SceneObject& owner, float duration, Starter starter)
    : owner_(&owner), starter_(std::move(starter)), duration_(std::max(0.0f, duration)) {}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (!begun_) delayLeft_ = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  unscaled_ = unscaled;
  return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
  if (!begun_) speedBased_ = speedBased;
  return *this;
}

Tween& Tween::Watch(const Tracked& target) {
  watched_ = target.LifeToken();
  watching_ = true;
  return *this;
}

void Tween::Kill(bool complete) {
  if (!IsActive()) return;
  if (!complete || !Alive()) {
    Expire();
    return;
  }
  if (!begun_) Begin();
  Finish();
}

bool Tween::Alive() const {
  SceneObject* owner = owner_.Get();
  return owner && !owner->IsDestroying() && !(watching_ && watched_.expired());
}

bool Tween::Advance(float dt, float unscaledDt) {
  if (!IsActive()) return false;
  if (!Alive()) {
    Expire();
    return false;
  }
  float step = unscaled_ ? unscaledDt : dt;
  if (!begun_) {
    delayLeft_ -= step;
    if (delayLeft_ > kTimeSlack) return true;
    step = std::max(0.0f, -delayLeft_);  // the part of this update past the delay counts
    Begin();
  }
  elapsed_ += step;
  if (elapsed_ + kTimeSlack < duration_) {
    if (motion_.apply) motion_.apply(Evaluate(ease_, elapsed_ / duration_));
    return true;
  }
  Finish();
  return false;
}

void Tween::Begin() {
  begun_ = true;
  if (starter_) motion_ = starter_();
  starter_ = nullptr;
  if (!speedBased_ || motion_.distance < 0.0f) return;
  float speed = duration_;
  // A zero speed would never arrive; landing at once is kinder than a tween stuck forever.
  duration_ = speed > 0.0f ? motion_.distance / speed : 0.0f;
}

void Tween::Finish() {
  if (motion_.apply) motion_.apply(1.0f);
  Expire();
  // The callback may end the scene's tweens (and free this one), so nothing of `this` is used
  // after it starts.
  if (onComplete_) {
    std::function<void()> callback = std::move(onComplete_);
    onComplete_ = nullptr;
    callback();
  }
}

}  // namespace engine
