// Turns window focus and minimising into the application's pause and resume, once per change.
#pragma once

#include <functional>
#include <utility>

namespace engine {

class AppLifecycle {
 public:
  /// `onPause(true)` when the game loses the user, `onPause(false)` when it has them back.
  explicit AppLifecycle(std::function<void(bool)> onPause) : onPause_(std::move(onPause)) {}

  void FocusChanged(bool focused);
  void MinimizedChanged(bool minimized);
  /// Paused while unfocused or minimised.
  bool Paused() const { return paused_; }

 private:
  void Update();
  std::function<void(bool)> onPause_;
  bool unfocused_ = false;
  bool minimized_ = false;
  bool paused_ = false;
};

}  // namespace engine
