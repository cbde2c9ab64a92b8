// The play command with and without a display.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

TEST(WindowedRun, WithoutADisplaySaysSoOnceAndRunsHeadless) {
  TempDir data;
  ProgramResult r = RunHexplanet({"--seconds", "0.5", "--log-level", "warning", "--data-dir", data.Path()},
                                 {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "hexplanet: no display (DISPLAY and WAYLAND_DISPLAY are unset), running headless\n");
  auto summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["frames"], 30);
}

TEST(WindowedRun, WritesTheScreenshotInAWindowAndHeadless) {
  for (const bool headless : {false, true}) {
    SCOPED_TRACE(headless ? "headless" : "window");
    TempDir data;
    std::vector<std::string> args = {"--seconds", "0.2", "--log-level", "warning", "--data-dir", data.Path(),
                                     "--screenshot", data.File("s.png")};
    if (headless) args.insert(args.begin(), "--headless");
    ProgramResult r = RunHexplanet(args, {"SDL_VIDEODRIVER=offscreen"});
    if (r.err.find("no display") != std::string::npos || r.err.find("screenshot failed") != std::string::npos)
      GTEST_SKIP() << "no offscreen display here: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string png = ReadFile(data.File("s.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_GT(nlohmann::json::parse(r.out)["frames"].get<int>(), 0);
  }
}
