/*
 * Both the in-process display and the SDL_VIDEODRIVER setting for a child game read
 * HEXPLANET_TEST_VIDEODRIVER afresh on each call; an unset variable means offscreen for both.
 */
#include "support/TestDisplay.h"

#include <cstdlib>

bool RealTestWindow() {
  const char* driver = std::getenv("HEXPLANET_TEST_VIDEODRIVER");
  return driver && std::string(driver) == "x11";
}

std::string TestVideoDriverSetting() {
  const char* driver = std::getenv("HEXPLANET_TEST_VIDEODRIVER");
  return std::string("SDL_VIDEODRIVER=") + (driver ? driver : "offscreen");
}

bool OpenTestDisplay(engine::Display& display, std::string& error, engine::DisplayOptions options) {
  options.offscreen = !RealTestWindow();
  return display.Open(options, error);
}
