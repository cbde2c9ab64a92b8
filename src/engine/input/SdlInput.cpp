// Reads the SDL event queue: movement into the scene's joysticks, orbit and zoom into the view's
// axes, presses as rays into the world, window focus into pause and resume, Escape and the
// fullscreen keys (F11, Alt+Enter) for the display loop, the close button into quit; keeps the
// gamepad for rumble.
#include "engine/input/SdlInput.h"

#include <cmath>

#include <SDL.h>
#include <glm/geometric.hpp>

#include "engine/controls/CameraAxes.h"
#include "engine/controls/Joystick.h"
#include "engine/events/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"

namespace engine {
namespace {

// Sint16 reaches -32768, which divided by 32767 falls just below -1; the lower bound cuts that
// off, while the positive end is exactly 1.
float StickAxis(Sint16 v) { return std::fmax(-1.0f, static_cast<float>(v) / 32767.0f); }

// Writes `out` only when it returns true, so callers may pass an unset variable but must test the
// result before reading it.
bool KeyFor(SDL_Keycode key, DeviceInput::Key& out) {
  switch (key) {
    case SDLK_w: case SDLK_UP: out = DeviceInput::Up; return true;
    case SDLK_s: case SDLK_DOWN: out = DeviceInput::Down; return true;
    case SDLK_a: case SDLK_LEFT: out = DeviceInput::Left; return true;
    case SDLK_d: case SDLK_RIGHT: out = DeviceInput::Right; return true;
    default: return false;
  }
}

// Has the same contract as KeyFor. The two key sets do not overlap, so one event sets at most one
// of the two kinds of key.
bool CameraKeyFor(SDL_Keycode key, DeviceInput::CameraKey& out) {
  switch (key) {
    case SDLK_q: out = DeviceInput::OrbitLeft; return true;
    case SDLK_e: out = DeviceInput::OrbitRight; return true;
    // "+" shares its key with "=" on most layouts; either zooms in.
    case SDLK_PLUS: case SDLK_EQUALS: case SDLK_KP_PLUS: out = DeviceInput::ZoomIn; return true;
    case SDLK_MINUS: case SDLK_KP_MINUS: out = DeviceInput::ZoomOut; return true;
    default: return false;
  }
}

}  // namespace

SdlInput::SdlInput(Scene& scene)
    : scene_(scene), lifecycle_([this](bool paused) {
        // followFocus is read at the moment of the change, so turning it off later also stops
        // pauses from reaching the scene.
        if (followFocus) scene_.ApplicationPause(paused);
      }) {
  // The callback holds `this`, which is why the class cannot be copied and why the destructor has
  // to unsubscribe it.
  inputPhase_ = Callback<>([this] { FeedJoysticks(); });
  scene_.OnInputPhase().Subscribe(inputPhase_);
  // Picks up a pad that is already plugged in. The loop ends at the first one that opens; a device
  // that is no game controller, or fails to open, leaves pad_ null and the search goes on.
  for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) OpenPad(i);
}

// Uses scene_ once more, so the scene must outlive this object.
SdlInput::~SdlInput() {
  scene_.OnInputPhase().Unsubscribe(inputPhase_);
  if (pad_) SDL_GameControllerClose(pad_);
}

// Runs in the scene's input phase, after Handle has collected the events into axes_. The camera
// part is published before the feedJoysticks test, so switching the joysticks off leaves the view
// steerable.
void SdlInput::FeedJoysticks() {
  // The view is the player's even while the built-in player walks.
  const DeviceInput::CameraSteer view = axes_.TakeCameraSteer();
  camera_axes::Publish(view.yawRate, view.pitchRate, view.zoomRate, view.drag.x, view.drag.y, view.wheel);
  if (!feedJoysticks) return;
  // Read once, so every joystick of the scene that is not hidden gets the same vector in this
  // phase.
  const glm::vec2 a = axes_.Axes();
  for (Joystick* j : Registry<Joystick>::Of(scene_).Members())
    if (!Registry<Joystick>::Hidden(*j)) j->SetAxes(a.x, a.y);
}

void SdlInput::ReleaseAll() {
  axes_.ReleaseAll();
  // The orbit flag lives here and not in axes_, so it needs its own reset; otherwise mouse motion
  // would go on turning the view.
  orbiting_ = false;
}

// Shared by the left mouse button (id -1) and by fingers. A press that gets through starts the
// stick and may also send a ray into the world.
void SdlInput::PointerDown(const glm::vec2& p, long long id, const glm::vec2& windowSize) {
  // An empty std::function throws when called, so interfaceTakes is tested first; while blocked it
  // is not asked at all.
  if (blocked || (interfaceTakes && interfaceTakes(p))) return;
  axes_.pointer.Press(p, id);
  Camera* camera = Camera::Main();
  // The stick has already been pressed by now, so a missing camera or listener costs only the ray.
  // The size test also keeps zero out of the divisions below.
  if (!pointerRay || !camera || !camera->IsActiveAndEnabled() || windowSize.x <= 0 || windowSize.y <= 0) return;
  // The ray through the pressed pixel, in the camera's left-handed frame (+z ahead).
  const float f = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
  const float aspect = windowSize.x / windowSize.y;
  // Maps the pixel to -1..1 with y turned upwards. In an 800x600 window the press (600, 150) gives
  // nx = 0.5 and ny = 0.5.
  const float nx = p.x / windowSize.x * 2.0f - 1.0f, ny = 1.0f - p.y / windowSize.y * 2.0f;
  const Transform& t = camera->GetTransform();
  // f is the half height of the view at distance 1, so only x is scaled by the aspect. With a 90
  // degree field of view f is 1, and the example above gives (0.667, 0.5, 1) before the rotation
  // into the world and the normalising.
  const glm::vec3 dir = glm::normalize(t.Rotation() * glm::vec3(nx * f * aspect, ny * f, 1.0f));
  if (pointerRay) pointerRay(t.Position(), dir, camera->farClip);
}

void SdlInput::OpenPad(int deviceIndex) {
  // Only one pad is held at a time; a second one is ignored while the first is open. This also
  // makes a device-added event for a pad opened in the constructor harmless.
  if (pad_ || !SDL_IsGameController(deviceIndex)) return;
  pad_ = SDL_GameControllerOpen(deviceIndex);
  haptics_.SetController(pad_);
}

// Takes an instance id, not the device index OpenPad takes; SDL sends the index when a device is
// added and the instance id when it is removed. The removal of some other device changes nothing.
void SdlInput::ClosePad(int instanceId) {
  if (!pad_ || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) != instanceId) return;
  SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  // The haptics only borrow the pointer, so it has to be cleared once the pad is closed.
  haptics_.SetController(nullptr);
  // No further axis events come from a closed pad, so its last reading would otherwise stay in
  // force.
  axes_.SetPadStick(glm::vec2(0.0f));
  axes_.SetPadRightStick(glm::vec2(0.0f));
}

void SdlInput::Handle(const SDL_Event& e, const glm::vec2& windowSize) {
  DeviceInput::Key key;
  DeviceInput::CameraKey cameraKey;
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        // Key and button releases that happen while another window has the focus may not arrive
        // here, so everything held is dropped at once.
        case SDL_WINDOWEVENT_FOCUS_LOST: lifecycle_.FocusChanged(false); axes_.ReleaseAll(); orbiting_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: lifecycle_.FocusChanged(true); break;
        case SDL_WINDOWEVENT_MINIMIZED: lifecycle_.MinimizedChanged(true); axes_.ReleaseAll(); break;
        case SDL_WINDOWEVENT_RESTORED: lifecycle_.MinimizedChanged(false); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Skips the system's key repeat, so holding Escape or F11 counts as one press. These
      // counters run before the blocked test and therefore also work while a menu covers the game.
      if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        const SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_ESCAPE) ++escapes_;
        if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))
          ++fullscreenToggles_;
      }
      // A covered game takes no new key presses (keys let go still count).
      if (e.type == SDL_KEYDOWN && blocked) break;
      if (KeyFor(e.key.keysym.sym, key)) axes_.SetKey(key, e.type == SDL_KEYDOWN);
      if (CameraKeyFor(e.key.keysym.sym, cameraKey)) axes_.SetCameraKey(cameraKey, e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL can make mouse events out of touches; those carry SDL_TOUCH_MOUSEID and are skipped,
      // because the finger events below already handle the same touch.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        PointerDown({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, -1, windowSize);
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_RIGHT && !blocked &&
          !(interfaceTakes && interfaceTakes({static_cast<float>(e.button.x), static_cast<float>(e.button.y)})))
        orbiting_ = true;
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) {
        // Remembered even when no drag is running, since the wheel case asks the interface about
        // this position.
        lastMouse_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        axes_.pointer.Move(lastMouse_, -1);
        if (orbiting_) axes_.AddDrag({static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)});
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // Releases are not held back by blocked or interfaceTakes, so a drag that began in the game
      // can end over a menu.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) axes_.pointer.Release(-1);
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_RIGHT) orbiting_ = false;
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID && !blocked && !(interfaceTakes && interfaceTakes(lastMouse_))) {
        const float notches = static_cast<float>(e.wheel.y);
        // With flipped scrolling SDL reports the opposite sign; a y of -1 then counts as +1 notch.
        axes_.AddWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
      }
      break;
    case SDL_FINGERDOWN:
      // Touch positions arrive as fractions of the window: x = 0.5 in a 1280 pixel wide window is
      // pixel 640.
      PointerDown({e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y}, static_cast<long long>(e.tfinger.fingerId),
                  windowSize);
      break;
    case SDL_FINGERMOTION:
      axes_.pointer.Move({e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y},
                         static_cast<long long>(e.tfinger.fingerId));
      break;
    case SDL_FINGERUP:
      axes_.pointer.Release(static_cast<long long>(e.tfinger.fingerId));
      break;
    case SDL_CONTROLLERDEVICEADDED:
      OpenPad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      ClosePad(e.cdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (pad_) {
        // Reads both sticks from the pad whichever axis moved. SDL's stick y grows downwards, so
        // it is negated to make up positive.
        axes_.SetPadStick({StickAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX)),
                           -StickAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY))});
        axes_.SetPadRightStick({StickAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTX)),
                                -StickAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTY))});
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      // The d-pad sets the same direction flags as the keyboard.
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: axes_.SetKey(DeviceInput::Up, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: axes_.SetKey(DeviceInput::Down, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: axes_.SetKey(DeviceInput::Left, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: axes_.SetKey(DeviceInput::Right, down); break;
        default: break;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace engine
