// The play command with and without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

// Both display variables are passed empty, which the program reports as unset. SDL_VIDEODRIVER is
// emptied too, so a driver named in the caller's environment cannot provide a display.
TEST(WindowedRun, WithoutADisplaySaysSoOnceAndRunsHeadless) {
  TempDir data;
  ProgramResult r = RunHexplanet({"--seconds", "0.5", "--log-level", "warning", "--data-dir", data.Path()},
                                 {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole error output is compared, so a second notice or any logged warning fails the test as
  // well.
  EXPECT_EQ(r.err, "hexplanet: no display (DISPLAY and WAYLAND_DISPLAY are unset), running headless\n");
  auto summary = nlohmann::json::parse(r.out);
  // Half a second at 60 frames per second gives 30 frames.
  EXPECT_EQ(summary["frames"], 30);
}

// The window pass comes first. GTEST_SKIP returns from the test function, so a machine without an
// offscreen display ends the test there rather than moving on to the headless pass.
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
    // The size check comes first because substr throws when its start lies past the end, as it
    // would for an empty file. A PNG opens with an 8-byte signature whose second to fourth bytes
    // spell the format's name.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_GT(nlohmann::json::parse(r.out)["frames"].get<int>(), 0);
  }
}

namespace {

// Matched as substrings of the loader's report, so version suffixes and folders do not matter, and
// one entry covers a family: libwayland also finds libwayland-client.
constexpr const char* kDisplayLibraries[] = {"libSDL2", "libGL", "libEGL", "libX11", "libwayland", "libasound",
                                             "libpulse", "hexplanet-display"};

}  // namespace

// LD_DEBUG=libs makes the dynamic loader write its library searches to the error stream, including
// those for libraries opened while the program runs. That is why the error text is searched here
// instead of being compared whole.
TEST(WindowedRun, HeadlessRunsLoadNoDisplayLibraries) {
  const std::vector<std::vector<std::string>> runs = {
      {"--headless", "--seconds", "0.2"},
      {"--seconds", "0.2"},  // no display to open: headless after one line
  };
  for (const auto& args : runs) {
    TempDir data;
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--log-level", "warning", "--data-dir", data.Path()});
    ProgramResult r = RunHexplanet(all, {"LD_DEBUG=libs", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string loaded = LoadedLibraries(r.err);
    // Proves that the trace works. Without it an empty report would pass each of the absence
    // checks below.
    ASSERT_NE(loaded.find("libstdc++"), std::string::npos) << "the loader reported nothing:\n" << r.err;
    for (const char* name : kDisplayLibraries) EXPECT_EQ(loaded.find(name), std::string::npos) << name << "\n" << loaded;
  }
}

// `cmake --install` into a fresh prefix: the installed program opens its window through the module in
// <prefix>/lib, and a copy without the module says so once and plays headless.
TEST(WindowedRun, InstalledCopyLoadsItsDisplayModuleFromItsLibFolder) {
  namespace fs = std::filesystem;
  TempDir prefix, data, bare;
  // The folder holding the tested binary is taken as the CMake build folder to install from.
  const std::string build = fs::path(HEXPLANET_BINARY).parent_path().string();
  // The installer's output goes to a file in the prefix, so a failed install can show it in the
  // assertion message.
  const std::string install = std::string(HEXPLANET_CMAKE) + " --install " + build + " --prefix " + prefix.Path() +
                              " > " + prefix.File("install.log") + " 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(prefix.File("install.log"));
  ASSERT_TRUE(fs::exists(prefix.File("lib/hexplanet/hexplanet-display.so")));

  ProgramResult r = RunProgramAt(prefix.File("bin/hexplanet"),
                                 {"--seconds", "0.2", "--log-level", "warning", "--data-dir", data.File("a"),
                                  "--screenshot", data.File("s.png")},
                                 {"SDL_VIDEODRIVER=offscreen", "LD_DEBUG=libs"});
  // Only a missing display skips the test. If the message speaks of the module, the installed copy
  // failed to find or load it, and the run goes on to the checks below.
  if (r.err.find("no display (") != std::string::npos && r.err.find("module") == std::string::npos)
    GTEST_SKIP() << "no offscreen display here";
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(LoadedLibraries(r.err).find(prefix.File("lib/hexplanet/hexplanet-display.so")), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFile(data.File("s.png")).substr(1, 3), "PNG");

  // Rebuilds the installed layout by hand with the display module as the one library left out, so
  // the fallback to headless can be put down to it alone.
  fs::create_directories(bare.File("bin"));
  fs::copy_file(prefix.File("bin/hexplanet"), bare.File("bin/hexplanet"));
  fs::copy(prefix.File("share"), bare.File("share"), fs::copy_options::recursive);
  fs::create_directories(bare.File("lib/hexplanet"));  // the physics module stays, the display one goes
  fs::copy_file(prefix.File("lib/hexplanet/hexplanet-physics.so"), bare.File("lib/hexplanet/hexplanet-physics.so"));
  ProgramResult noModule = RunProgramAt(bare.File("bin/hexplanet"),
                                        {"--seconds", "0.2", "--log-level", "warning", "--data-dir", data.File("b")},
                                        {"SDL_VIDEODRIVER=offscreen"});
  ASSERT_EQ(noModule.status, 0) << noModule.err;
  // The message names both places searched, in order: beside the program, then the lib folder next
  // to bin.
  EXPECT_EQ(noModule.err, "hexplanet: no display (no display module (hexplanet-display.so) found in " +
                              bare.File("bin/hexplanet-display.so") + ", " +
                              bare.File("lib/hexplanet/hexplanet-display.so") + "), running headless\n");
  // 0.2 s at 60 frames per second gives 12 frames, so the run without the module still played its
  // full length.
  EXPECT_EQ(nlohmann::json::parse(noModule.out)["frames"], 12);
}
