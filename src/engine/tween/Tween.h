// One timed change of a value (a position, a scale, a colour...), run by its scene's TweenManager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Tracked.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

/// Life of a tween: waiting (for the next update, then for its delay) → running → ended. It reads
/// its start values when it begins running, lands exactly on its end value, then calls
/// OnComplete once. It ends silently, without the callback, once its owner object (or a watched
/// target) is destroyed or marked for destruction.
class Tween : public Tracked {
 public:
  /// What a tween does once it has read its start values.
  struct Motion {
    /// Applies eased progress: 0 is the start, exactly 1 the end (overshoot in between allowed).
    std::function<void(float)> apply;
    /// Length of the change, used when the tween is speed-based; negative when not a distance.
    float distance = -1.0f;
    /// Instead of `apply`: blends one vector of `transform` from `from` to `to` (the common
    /// tweens, run without a call through a std::function each update).
    enum class Channel : std::uint8_t { None, Position, LocalPosition, LocalScale } channel = Channel::None;
    Transform* transform = nullptr;
    glm::vec3 from{0.0f}, to{0.0f};
  };
  /// Reads the start values when the tween begins and returns its motion.
  using Starter = std::function<Motion()>;

  /// Made by TweenManager::Add; `duration` in seconds (or a speed, once SetSpeedBased).
  Tween(SceneObject& owner, float duration, Starter starter);

  /// The curve applied to time; OutQuad unless set.
  Tween& SetEase(Ease ease);
  /// Seconds to wait (on the tween's clock) before reading start values and running.
  Tween& SetDelay(float seconds);
  /// Called once after the end value was applied; never for a tween killed or whose owner died.
  Tween& OnComplete(std::function<void()> callback);
  /// Runs on unscaled time instead of scaled game time.
  Tween& SetUnscaled(bool unscaled);
  /// The duration argument becomes a speed in units per second (moves, scales and paths only;
  /// other tweens keep it as a duration).
  Tween& SetSpeedBased(bool speedBased);
  /// Also ends silently when `target` (for example the component being coloured) is destroyed.
  Tween& Watch(const Tracked& target);

  /// True while waiting or running.
  bool IsActive() const { return IsAlive(); }
  /// Ends the tween; with `complete` (and a live owner) it first applies the end value, reading
  /// start values if it had not begun, and calls back.
  void Kill(bool complete = false);
  /// The owner object, or nullptr once it is gone.
  SceneObject* Owner() const { return owner_.Get(); }
  Ease GetEase() const { return ease_; }
  /// Seconds of running time (after the delay); the computed one for a speed-based tween that began.
  float Duration() const { return duration_; }

  // Tweens come from a pool so a scene's sit together in the order they were made.
  static void* operator new(std::size_t size);
  static void operator delete(void* tween, std::size_t size) noexcept;

 private:
  friend class TweenManager;

  /// Advances by one update; false once the tween has ended. `checkOwner`: an object may have
  /// been destroyed since this tween last looked (otherwise the owner is known to be alive).
  bool Advance(float dt, float unscaledDt, bool checkOwner);
  bool Alive() const;
  void Begin();
  void Apply(float k);
  void Finish();

  // What every update reads comes first (next to Tracked's life token).
  float duration_;
  float delayLeft_ = 0.0f;
  float elapsed_ = 0.0f;
  Ease ease_ = Ease::OutQuad;
  bool unscaled_ = false;
  bool speedBased_ = false;
  bool begun_ = false;
  bool watching_ = false;
  Motion::Channel channel_ = Motion::Channel::None;
  Transform* transform_ = nullptr;
  glm::vec3 from_{0.0f}, to_{0.0f};
  std::function<void(float)> apply_;
  Ref<SceneObject> owner_;
  std::weak_ptr<char> watched_;
  Starter starter_;
  std::function<void()> onComplete_;
};

}  // namespace engine
