// Reads the SDL event queue: movement into the scene's joysticks, orbit and zoom into the view's
// axes, presses as rays into the world, window focus into pause and resume, Escape and the
// fullscreen keys (F11, Alt+Enter) for the display loop, the close button into quit; keeps the
// gamepad for rumble.
#pragma once

#include <functional>
#include <utility>

#include <glm/vec3.hpp>

#include <glm/vec2.hpp>

#include "engine/events/Event.h"
#include "engine/input/AppLifecycle.h"
#include "engine/input/DeviceInput.h"
#include "engine/input/RumbleHaptics.h"

union SDL_Event;

namespace engine {

class Scene;

class SdlInput {
 public:
  /// Feeds `scene`'s joysticks in its input phase and sends it pause/resume.
  explicit SdlInput(Scene& scene);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  /// Asked before a press starts the stick: true when the interface takes it (a button, a window).
  std::function<bool(const glm::vec2& windowPixel)> interfaceTakes;
  /// False leaves the scene's joysticks to someone else (the built-in player).
  bool feedJoysticks = true;
  /// False: losing focus or minimising does not pause the scene (the built-in player plays on).
  bool followFocus = true;
  /// True while a menu covers the game: presses, drags, the wheel and movement keys are not the
  /// game's (keys let go still are, so none stays held).
  bool blocked = false;

  /// Called with the ray under each press that starts outside the interface (origin, unit
  /// direction, length), so the game can find the collider pressed.
  std::function<void(const glm::vec3& origin, const glm::vec3& direction, float length)> pointerRay;

  /// Handles one event. `windowSize` converts touch coordinates (0..1) to window pixels.
  void Handle(const SDL_Event& event, const glm::vec2& windowSize);
  bool QuitRequested() const { return quit_; }
  /// Paused while the window is unfocused or minimised (when followFocus).
  bool Paused() const { return followFocus && lifecycle_.Paused(); }
  /// True once per press of Escape since the last call.
  bool TakeEscape() { return std::exchange(escapes_, 0) > 0; }
  /// True when F11 or Alt+Enter was pressed an odd number of times since the last call.
  bool TakeFullscreenToggle() { return std::exchange(fullscreenToggles_, 0) % 2 == 1; }
  /// Lets go of every key, stick and drag.
  void ReleaseAll();
  const DeviceInput& Axes() const { return axes_; }
  RumbleHaptics& Haptics() { return haptics_; }

 private:
  void FeedJoysticks();
  void PointerDown(const glm::vec2& windowPixel, long long id, const glm::vec2& windowSize);
  void OpenPad(int deviceIndex);
  void ClosePad(int instanceId);

  Scene& scene_;
  Callback<> inputPhase_;
  DeviceInput axes_;
  AppLifecycle lifecycle_;
  RumbleHaptics haptics_;
  _SDL_GameController* pad_ = nullptr;
  bool quit_ = false;
  int escapes_ = 0;
  int fullscreenToggles_ = 0;
  bool orbiting_ = false;   // the right mouse button drags the view
  glm::vec2 lastMouse_{0.0f};
};

}  // namespace engine
