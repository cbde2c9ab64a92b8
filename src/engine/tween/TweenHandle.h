// A weak handle to a tween: reads as inactive once the tween has finished or been killed.
#pragma once

#include "engine/scene/Tracked.h"

namespace engine {

class Tween;

class TweenHandle {
 public:
  TweenHandle() = default;
  /// Watches `tween`; implicit so a tween chain can be stored straight into a handle.
  TweenHandle(Tween& tween);  // NOLINT: implicit on purpose

  /// True while the tween is waiting for its delay or running.
  bool IsActive() const;
  /// Ends the tween; with `complete` it first jumps to its end value and calls back. No effect
  /// on a tween that has already ended.
  void Kill(bool complete = false);
  /// The tween, or nullptr once it has ended.
  Tween* Get() const;

 private:
  Ref<Tween> tween_;
};

}  // namespace engine
