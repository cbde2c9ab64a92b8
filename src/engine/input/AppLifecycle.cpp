// Turns window focus and minimising into the application's pause and resume, once per change.
#include "engine/input/AppLifecycle.h"

namespace engine {

void AppLifecycle::FocusChanged(bool focused) {
  unfocused_ = !focused;
  Update();
}

void AppLifecycle::MinimizedChanged(bool minimized) {
  minimized_ = minimized;
  // A window restored from the task bar is usually focused again without saying so.
  if (!minimized) unfocused_ = false;
  Update();
}

void AppLifecycle::Update() {
  const bool paused = unfocused_ || minimized_;
  if (paused == paused_) return;
  paused_ = paused;
  if (onPause_) onPause_(paused);
}

}  // namespace engine
