// One timed change of a value (a position, a scale, a colour...), run by its scene's TweenManager.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <utility>

#include "engine/scene/Transform.h"
#include "engine/time/BlockPool.h"

namespace engine {
namespace {

// Frame deltas summed in float land a hair short of round durations; without this slack a 1 s
// tween at 60 frames per second would take 61 frames.
constexpr float kTimeSlack = 1e-5f;

}  // namespace

Tween::Tween(SceneObject& owner, float duration, Starter starter)
    : duration_(std::max(0.0f, duration)), owner_(&owner), starter_(std::move(starter)) {}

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

void* Tween::operator new(std::size_t size) { return detail::PoolAllocate(size); }
void Tween::operator delete(void* tween, std::size_t size) noexcept { detail::PoolFree(tween, size); }

bool Tween::Alive() const {
  SceneObject* owner = owner_.Get();
  return owner && !owner->IsDestroying() && !(watching_ && watched_.expired());
}

bool Tween::Advance(float dt, float unscaledDt, bool checkOwner) {
  if (!IsActive()) return false;
  if ((checkOwner || watching_) && !Alive()) {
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
    Apply(Evaluate(ease_, elapsed_ / duration_));
    return true;
  }
  Finish();
  return false;
}

void Tween::Begin() {
  begun_ = true;
  Motion motion;
  if (starter_) motion = starter_();
  starter_ = nullptr;
  channel_ = motion.channel;
  transform_ = motion.transform;
  from_ = motion.from;
  to_ = motion.to;
  apply_ = std::move(motion.apply);
  if (!speedBased_ || motion.distance < 0.0f) return;
  float speed = duration_;
  // A zero speed would never arrive; landing at once is kinder than a tween stuck forever.
  duration_ = speed > 0.0f ? motion.distance / speed : 0.0f;
}

void Tween::Apply(float k) {
  // a + (b - a) * k is not always b at k = 1 in float; a tween must end exactly on its target.
  const auto blend = [&] { return k == 1.0f ? to_ : from_ + (to_ - from_) * k; };
  switch (channel_) {
    case Motion::Channel::None:
      if (apply_) apply_(k);
      break;
    case Motion::Channel::Position: transform_->SetPosition(blend()); break;
    case Motion::Channel::LocalPosition: transform_->SetLocalPosition(blend()); break;
    case Motion::Channel::LocalScale: transform_->SetLocalScale(blend()); break;
  }
}

void Tween::Finish() {
  Apply(1.0f);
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
