// The display the window tests draw on: SDL's offscreen driver, or a real X window in the run of
// the window tests inside Xvfb (HEXPLANET_TEST_VIDEODRIVER=x11).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/render/Display.h"

/// True in the Xvfb run of the window tests, which draws in a real X window.
bool RealTestWindow();

/// SDL_VIDEODRIVER=... for a game a window test starts: the one the test run asks for, or offscreen.
std::string TestVideoDriverSetting();

/// Opens `display` with `options`, offscreen unless RealTestWindow(); false with `error` set when
/// there is no display to draw on.
bool OpenTestDisplay(engine::Display& display, std::string& error, engine::DisplayOptions options = {});

/// Opens `display` for a window test, or skips the test when there is no display to draw on.
#define OPEN_TEST_DISPLAY_OR_SKIP(display)                                                              \
  do {                                                                                                  \
    std::string openError;                                                                              \
    if (!OpenTestDisplay((display), openError)) GTEST_SKIP() << "no display to test on: " << openError; \
  } while (0)
