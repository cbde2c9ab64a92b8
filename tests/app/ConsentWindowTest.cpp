// The first start in a real window asks before anything is sent; once answered it asks no more.
#include <gtest/gtest.h>

#include <string>

#include <stb_image.h>

#include "support/RunProgram.h"
#include "support/TestDisplay.h"

namespace {

// Mean brightness of the band above the foot of the screen, where the question stands.
double FootBrightness(const std::string& png) {
  int w = 0, h = 0, channels = 0;
  // Asking for 3 channels makes each pixel three bytes whatever the file holds, which the index
  // arithmetic below depends on.
  stbi_uc* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
  // No real mean is negative, so -1 marks an unreadable picture, and the test's check for at least
  // 0 catches it.
  if (!pixels) return -1.0;
  double sum = 0.0;
  int n = 0;
  // A strip of 50 rows by 300 columns, centred across the width. The picture must be at least 200
  // high and 300 wide, or the index leaves the pixel data.
  for (int y = h - 200; y < h - 150; ++y)
    for (int x = w / 2 - 150; x < w / 2 + 150; ++x, ++n) {
      const stbi_uc* p = pixels + 3 * (y * w + x);
      // The usual luma weights; they add up to 1, so the result runs from 0 for black to 255 for
      // white.
      sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
  stbi_image_free(pixels);
  return sum / n;
}

}  // namespace

TEST(Window, TheFirstStartWithAnEndpointAsksAndAnAnsweredOneDoesNot) {
  const std::string videoDriver = TestVideoDriverSetting();
  double brightness[2] = {};
  // Round 0 leaves the question open and round 1 stores a no beforehand, so in neither may the
  // network layer start.
  for (int answered = 0; answered < 2; ++answered) {
    TempDir data;
    // Settings are written by separate runs of the program before the windowed one, which then
    // finds them in its store at start-up.
    auto set = [&](const std::string& key, const std::string& value) {
      ASSERT_EQ(RunHexplanet({"--data-dir", data.Path(), "prefs", "set", key, value}).status, 0);
    };
    set("Settings.analyticsEndpoint", "https://collector.example.org/events");
    if (answered) set("Settings.analyticsConsent", "0");
    ProgramResult r = RunHexplanet({"--seconds", "1", "--data-dir", data.Path(), "--screenshot", data.File("shot.png")},
                                   {videoDriver});
    if (r.err.find("no display") != std::string::npos) GTEST_SKIP() << "no display here: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(r.err.find("waiting for the player's answer") != std::string::npos, !answered) << r.err.substr(0, 2000);
    EXPECT_EQ(r.err.find("network layer started"), std::string::npos) << "nothing is sent before a yes";
    brightness[answered] = FootBrightness(data.File("shot.png"));
  }
  EXPECT_GE(brightness[0], 0.0);
  EXPECT_LT(brightness[0], 70.0) << "the dark panel of the question covers the foot of the view";
  // Compared with the other round rather than a fixed value, so the check asks only for a clear
  // difference between the two views.
  EXPECT_GT(brightness[1], brightness[0] + 30.0) << "answered, the view is clear";
}
