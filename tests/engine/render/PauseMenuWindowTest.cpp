// The pause menu in a window over the demo level: Escape and focus loss open it and stop the
// game's clock, its Resume button lets the clock run again, F11 and Alt+Enter switch fullscreen,
// and a window the player resized is remembered.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "app/LevelLoader.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/render/Display.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/visual/InterfaceScale.h"
#include "planet/Hexsphere.h"
#include "support/TestDisplay.h"

using namespace engine;

namespace {

void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
}

void PushWindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  e.window.event = id;
  SDL_PushEvent(&e);
}

/// Puts the pointer over `point` (window points) and presses the left button there.
void PushClick(const glm::vec2& point, Uint32 type) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (type == SDL_MOUSEBUTTONDOWN) SDL_WarpMouseInWindow(window, static_cast<int>(point.x), static_cast<int>(point.y));
  SDL_Event e{};
  e.type = type;
  e.button.windowID = SDL_GetWindowID(window);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<int>(point.x);
  e.button.y = static_cast<int>(point.y);
  SDL_PushEvent(&e);
}

/// The demo level, built as the game builds it, on a fresh in-memory store.
struct DemoInWindow {
  DemoInWindow() : store(SettingsStore::OpenInMemory()) {
    SetPrefs(store.get());
    Log::SetMinimumLevel(LogLevel::Error);
    Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
    level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
    Hexsphere::planetInstances.clear();
    scene = std::make_unique<Scene>(level.sceneName);
    BuildLevel(*scene, level);
  }
  ~DemoInWindow() {
    scene.reset();
    Log::SetMinimumLevel(LogLevel::Info);
    SetPrefs(nullptr);
  }
  std::unique_ptr<SettingsStore> store;
  LevelFile level;
  std::unique_ptr<Scene> scene;
};

}  // namespace

TEST(Window, EscapeAndFocusLossOpenThePauseMenuAndItsResumeButtonLetsTimeRunAgain) {
  Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  DemoInWindow demo;
  PlayerSettings settings;
  // One step of the script per pass of the loop; each pass first handles what the last one pushed.
  int pass = 0;
  double frozenAt = -1.0;
  bool resumed = false;
  std::vector<std::string> seen;
  auto expectStill = [&](const char* what) {
    if (!display.Menu().IsOpen()) seen.push_back(std::string(what) + ": the menu is closed at pass " + std::to_string(pass));
    if (Time::GameTime() != frozenAt) seen.push_back(std::string(what) + ": game time moved at pass " + std::to_string(pass));
  };
  DisplayLoopOptions loop;
  loop.fixedDelta = 1.0f / 60.0f;
  loop.paced = false;
  loop.settings = &settings;
  loop.stopRequested = [&] {
    ++pass;
    const glm::vec2 screen = display.ScreenSize();
    if (pass == 10) {
      PushKey(SDLK_ESCAPE);
    } else if (pass == 11) {
      frozenAt = Time::GameTime();  // this pass handles the key: no frame runs from here on
    } else if (pass > 11 && pass < 20) {
      expectStill("escape");
    } else if (pass == 20) {
      PushKey(SDLK_ESCAPE);  // Escape on the menu goes back to the game
    } else if (pass == 30) {
      if (display.Menu().IsOpen() || Time::GameTime() <= frozenAt) seen.push_back("escape did not resume");
      PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    } else if (pass == 31) {
      frozenAt = Time::GameTime();
    } else if (pass > 31 && pass < 50) {
      expectStill("focus");
      if (pass == 36) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // back: the menu waits for the player
    } else if (pass == 50) {
      // The interface reads the pointer from the window system; an offscreen surface has no
      // pointer, so there Escape stands in for the click.
      if (RealTestWindow())
        PushClick(PauseMenu::Centre(PauseMenu::Page::Main, "Resume", screen, InterfaceScale::Factor()),
                  SDL_MOUSEBUTTONDOWN);
      else
        PushKey(SDLK_ESCAPE);
    } else if (pass == 52) {
      if (RealTestWindow())
        PushClick(PauseMenu::Centre(PauseMenu::Page::Main, "Resume", screen, InterfaceScale::Factor()),
                  SDL_MOUSEBUTTONUP);
    } else if (pass == 70) {
      resumed = !display.Menu().IsOpen();
      return true;
    }
    return false;
  };
  const DisplayLoopResult result = RunDisplayLoop(display, *demo.scene, loop);
  EXPECT_TRUE(seen.empty()) << testing::PrintToString(seen);
  EXPECT_FALSE(result.closed);
  EXPECT_TRUE(resumed) << "the Resume button closed the menu";
  EXPECT_GT(Time::GameTime(), frozenAt + 5.0 / 60.0) << "the game's clock runs again";
  EXPECT_GE(result.menuFrames, 8 + 15) << "the menu is drawn while the game stands";
  EXPECT_TRUE(demo.store->HasKey("player")) << "losing focus saved the game, as before";
}

TEST(Window, F11AndAltEnterSwitchFullscreenAndAResizedWindowIsRemembered) {
  if (!RealTestWindow()) GTEST_SKIP() << "fullscreen needs a real window (the Xvfb run)";
  Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  DemoInWindow demo;
  PlayerSettings settings;
  std::vector<PlayerSettings> kept;
  int pass = 0;
  bool fullAfterF11 = false, windowedAfterAltEnter = true;
  DisplayLoopOptions loop;
  loop.fixedDelta = 1.0f / 60.0f;
  loop.paced = false;
  loop.settings = &settings;
  loop.saveSettings = [&](const PlayerSettings& s) { kept.push_back(s); };
  loop.stopRequested = [&] {
    ++pass;
    if (pass == 5) PushKey(SDLK_F11);
    if (pass == 30) {
      fullAfterF11 = display.Fullscreen() && settings.fullscreen;
      PushKey(SDLK_RETURN, KMOD_LALT);
    }
    if (pass == 55) windowedAfterAltEnter = !display.Fullscreen() && !settings.fullscreen;
    // The player drags the window larger (a window manager's resize, as SDL reports it).
    if (pass == 58) SDL_Delay(1100);  // the sizes a fullscreen switch passes through are behind us
    if (pass == 60) SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1000, 600);
    return pass == 90;
  };
  RunDisplayLoop(display, *demo.scene, loop);
  EXPECT_TRUE(fullAfterF11);
  EXPECT_TRUE(windowedAfterAltEnter);
  ASSERT_EQ(kept.size(), 1u) << "kept once, as the loop ends";
  EXPECT_FALSE(kept[0].fullscreen);
  EXPECT_EQ(kept[0].windowWidth, 1000);
  EXPECT_EQ(kept[0].windowHeight, 600);
}

TEST(Window, TheBuiltInPlayerPlaysOnWhenFocusIsLostButEscapeStillPausesIt) {
  Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  DemoInWindow demo;
  int pass = 0;
  double atFocusLoss = -1.0, atEscape = -1.0;
  bool menuAfterFocusLoss = true, ranWhileAway = false, stoodAfterEscape = false;
  DisplayLoopOptions loop;
  loop.fixedDelta = 1.0f / 60.0f;
  loop.paced = false;
  loop.playerInput = false;
  loop.pauseOnFocusLoss = false;  // as the program runs --autoplay in a window
  loop.stopRequested = [&] {
    ++pass;
    if (pass == 5) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    if (pass == 6) atFocusLoss = Time::GameTime();
    if (pass == 20) {
      menuAfterFocusLoss = display.Menu().IsOpen();
      ranWhileAway = Time::GameTime() > atFocusLoss + 10.0 / 60.0;
      PushKey(SDLK_ESCAPE);
    }
    if (pass == 21) atEscape = Time::GameTime();
    if (pass == 40) stoodAfterEscape = display.Menu().IsOpen() && Time::GameTime() == atEscape;
    return pass == 40;
  };
  RunDisplayLoop(display, *demo.scene, loop);
  EXPECT_FALSE(menuAfterFocusLoss);
  EXPECT_TRUE(ranWhileAway);
  EXPECT_TRUE(stoodAfterEscape);
  EXPECT_FALSE(demo.store->HasKey("player")) << "no pause, so no pause save";
}
