/*
 * Feeds hand-built SDL events to SdlInput::Handle and checks what comes out. View steering is read
 * through camera_axes after Scene::Frame, because a frame turns the gathered events into axis
 * values; menu keys are read straight from the Take calls without a frame. The joystick test sends
 * no events and checks only whether a frame overwrites the stick.
 */
#include "engine/input/SdlInput.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/controls/CameraAxes.h"
#include "engine/controls/Joystick.h"
#include "engine/scene/Scene.h"

using namespace engine;

TEST(SdlInput, FeedsTheScenesJoysticksUnlessSomeoneElseSteers) {
  Scene scene("input");
  auto* stick = scene.CreateObject("Stick")->AddComponent<Joystick>();
  SdlInput input(scene);
  input.feedJoysticks = false;  // the built-in player holds the stick
  // Set before the frame, so finding 0.5 afterwards shows that nothing wrote to the stick. With
  // feeding on, the same frame replaces it with 0.
  stick->SetAxes(0.5f, -0.25f);
  scene.Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
  input.feedJoysticks = true;  // no key, pointer or pad is held: the stick centres
  scene.Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.0f);
}

namespace {

// Repeat and modifiers are not set here; a test that needs them sets them on the returned event.
SDL_Event Key(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  return e;
}

SDL_Event Button(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = 600;
  e.button.y = 300;
  return e;
}

// The position is counted from the press point 600, 300 each time, not from the previous motion,
// so only xrel and yrel add up over several events.
SDL_Event Motion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 600 + dx;
  e.motion.y = 300 + dy;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

SDL_Event Wheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return e;
}

}  // namespace

TEST(SdlInput, KeysTheWheelAndTheRightDragSteerTheViewOnlyForTheFrameTheyHappen) {
  namespace axes = camera_axes;
  Scene scene("view");
  SdlInput input(scene);
  input.feedJoysticks = false;  // the view is steered even while the built-in player walks
  const glm::vec2 window(1280, 720);
  // The button press must come before the motions, as only a held right button drags. Both motions
  // fall in one frame and sum to 12 + 3 = 15; the last position alone would give 3. The wheel
  // likewise sums 2 + 1 = 3.
  for (const SDL_Event& e : {Key(SDLK_q, true), Key(SDLK_EQUALS, true), Button(SDL_BUTTON_RIGHT, true), Motion(12, -5),
                             Motion(3, 0), Wheel(2), Wheel(1)})
    input.Handle(e, window);
  scene.Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(axes::Get(axes::kYawRate), -1.0f) << "Q orbits left";
  EXPECT_FLOAT_EQ(axes::Get(axes::kZoomRate), 1.0f) << "+ (on the = key) zooms in";
  EXPECT_FLOAT_EQ(axes::Get(axes::kYawDrag), 15.0f);
  EXPECT_FLOAT_EQ(axes::Get(axes::kPitchDrag), -5.0f);
  EXPECT_FLOAT_EQ(axes::Get(axes::kWheel), 3.0f);

  // Next frame: held keys still count, the drag and the wheel were used up; a move after the
  // button is let go drags nothing.
  for (const SDL_Event& e : {Key(SDLK_q, false), Key(SDLK_e, true), Key(SDLK_EQUALS, false), Key(SDLK_MINUS, true),
                             Button(SDL_BUTTON_RIGHT, false), Motion(30, 30)})
    input.Handle(e, window);
  scene.Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(axes::Get(axes::kYawRate), 1.0f);
  EXPECT_FLOAT_EQ(axes::Get(axes::kZoomRate), -1.0f);
  EXPECT_FLOAT_EQ(axes::Get(axes::kYawDrag), 0.0f);
  EXPECT_FLOAT_EQ(axes::Get(axes::kWheel), 0.0f);

  // Losing the window lets everything go.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // E and minus are still down here and no release is sent, so the zero rates below come from the
  // focus loss alone.
  input.Handle(focus, window);
  scene.Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(axes::Get(axes::kYawRate), 0.0f);
  EXPECT_FLOAT_EQ(axes::Get(axes::kZoomRate), 0.0f);
}

TEST(SdlInput, MenuKeysAreTakenOnceAndACoveredGameTakesNoPressButEveryRelease) {
  Scene scene("menu keys");
  SdlInput input(scene);
  const glm::vec2 window{1280, 720};
  SDL_Event repeat = Key(SDLK_ESCAPE, true);
  repeat.key.repeat = 1;
  input.Handle(Key(SDLK_ESCAPE, true), window);
  input.Handle(repeat, window);  // a held key repeats: still one press
  EXPECT_FALSE(input.QuitRequested()) << "Escape pauses, it does not quit";
  // Taking the press clears it: the second call returns false although the key was never released.
  EXPECT_TRUE(input.TakeEscape());
  EXPECT_FALSE(input.TakeEscape());

  SDL_Event altEnter = Key(SDLK_RETURN, true);
  altEnter.key.keysym.mod = KMOD_LALT;
  input.Handle(Key(SDLK_F11, true), window);
  EXPECT_TRUE(input.TakeFullscreenToggle());
  // Each press flips the pending switch. Were Alt+Enter ignored, the F11 after it would leave a
  // switch pending and the check below would fail.
  input.Handle(altEnter, window);
  input.Handle(Key(SDLK_F11, true), window);
  EXPECT_FALSE(input.TakeFullscreenToggle()) << "two switches cancel out";
  input.Handle(Key(SDLK_RETURN, true), window);
  EXPECT_FALSE(input.TakeFullscreenToggle()) << "Enter alone is no switch";

  input.Handle(Key(SDLK_w, true), window);
  input.blocked = true;  // the menu opens while W is held
  input.Handle(Key(SDLK_d, true), window);
  EXPECT_FALSE(input.Axes().KeyDown(DeviceInput::Right)) << "no new press under the menu";
  // Were releases dropped while blocked, W would still count as held once the menu closes.
  input.Handle(Key(SDLK_w, false), window);
  EXPECT_FALSE(input.Axes().KeyDown(DeviceInput::Up)) << "a key let go under the menu is let go";
}
