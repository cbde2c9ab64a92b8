// The physics module: found beside the program or in the installed lib folder, loaded only by runs
// that play, and refused with one line and nothing written when it is missing or not this build's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace fs = std::filesystem;

namespace {

const std::string kBuild = fs::path(HEXPLANET_BINARY).parent_path().string();

/// A copy of the program with its data and no module: <root>/bin/hexplanet, <root>/share/hexplanet.
void CopyProgram(const TempDir& root) {
  fs::create_directories(root.File("bin"));
  fs::copy_file(HEXPLANET_BINARY, root.File("bin/hexplanet"));
  const fs::path share = root.File("share/hexplanet");
  fs::create_directories(share);
  fs::copy(std::string(HEXPLANET_SOURCE_DIR) + "/levels", share / "levels", fs::copy_options::recursive);
  fs::copy(std::string(HEXPLANET_SOURCE_DIR) + "/assets", share / "assets", fs::copy_options::recursive);
}

std::string Head(const std::string& path, std::size_t bytes) { return ReadFile(path).substr(0, bytes); }

}  // namespace

TEST(PhysicsModule, MissingForeignOrCutShortStopsThePlayWithOneLineBeforeAnythingIsWritten) {
  const std::string module = kBuild + "/hexplanet-physics.so";
  struct Case {
    const char* name;
    std::string contents;  // empty: no module at all
    std::string says;      // after "<module path> "
  };
  const std::vector<Case> cases = {
      {"missing", "", ""},
      {"the display module in its place", ReadFile(kBuild + "/hexplanet-display.so"), "belongs to another build of the program"},
      {"not a library", "hexplanet-physics\n", "belongs to another build of the program"},
      {"cut short", Head(module, 8000), "is damaged (cut short)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root, data;
    CopyProgram(root);
    if (!c.contents.empty()) WriteFile(root.File("bin/hexplanet-physics.so"), c.contents);
    ProgramResult r = RunProgramAt(root.File("bin/hexplanet"),
                                   {"--headless", "--seconds", "0.2", "--data-dir", data.File("game")});
    EXPECT_EQ(r.status, 1);
    if (c.contents.empty())
      EXPECT_EQ(r.err, "hexplanet: no physics module (hexplanet-physics.so) found in " +
                           root.File("bin/hexplanet-physics.so") + ", " +
                           root.File("lib/hexplanet/hexplanet-physics.so") + "\n");
    else
      EXPECT_EQ(r.err, "hexplanet: the physics module " + root.File("bin/hexplanet-physics.so") + " " + c.says + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(data.File("game"))) << "the data folder was made";
    // What plays nothing does not need it.
    ProgramResult version = RunProgramAt(root.File("bin/hexplanet"), {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
  }
}

// A module this build marked but the system's loader refuses (here: made for another machine) is
// found only when the load ends: the run still stops with one line, without a save or a frame.
TEST(PhysicsModule, AModuleTheLoaderRefusesEndsTheRunWithoutASave) {
  TempDir root, data;
  CopyProgram(root);
  std::string bytes = ReadFile(kBuild + "/hexplanet-physics.so");
  ASSERT_GT(bytes.size(), 20u);
  bytes[18] = 0x28;  // e_machine: ARM
  bytes[19] = 0x00;
  WriteFile(root.File("bin/hexplanet-physics.so"), bytes);
  ProgramResult r = RunProgramAt(root.File("bin/hexplanet"),
                                 {"--headless", "--seconds", "0.2", "--log-level", "warning", "--data-dir", data.Path()});
  EXPECT_EQ(r.status, 1);
  const std::string start = "hexplanet: cannot load the physics module " + root.File("bin/hexplanet-physics.so") + ": ";
  EXPECT_EQ(r.err.substr(0, start.size()), start) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(data.File("prefs.sqlite3"))) << "the start's writes were kept";
}

TEST(PhysicsModule, OnlyRunsThatPlayLoadIt) {
  TempDir data;
  const std::vector<std::vector<std::string>> idle = {
      {"--version"}, {"--help"}, {"--data-dir", data.Path(), "prefs", "list"},
      {"--data-dir", data.Path(), "analytics", "status"}};
  for (const auto& args : idle) {
    SCOPED_TRACE(args.back());
    ProgramResult r = RunHexplanet(args, {"LD_DEBUG=libs"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string loaded = LoadedLibraries(r.err);
    ASSERT_NE(loaded.find("libstdc++"), std::string::npos) << "the loader reported nothing:\n" << r.err;
    EXPECT_EQ(loaded.find("hexplanet-physics"), std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("libBullet"), std::string::npos) << loaded;
  }
  TempDir game;
  ProgramResult played =
      RunHexplanet({"--headless", "--seconds", "0.2", "--log-level", "warning", "--data-dir", game.Path()},
                   {"LD_DEBUG=libs"});
  ASSERT_EQ(played.status, 0) << played.err;
  const std::string loaded = LoadedLibraries(played.err);
  EXPECT_NE(loaded.find(kBuild + "/hexplanet-physics.so"), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("libBulletDynamics"), std::string::npos) << loaded;
}

// `cmake --install` into a fresh prefix, run from the root folder: the installed program finds the
// module in <prefix>/lib/hexplanet and its built-in player wins the demo as in the build folder.
TEST(PhysicsModule, InstalledCopyRunFromTheRootFolderWinsTheDemo) {
  TempDir prefix, data;
  const std::string install = std::string(HEXPLANET_CMAKE) + " --install " + kBuild + " --prefix " + prefix.Path() +
                              " > " + prefix.File("install.log") + " 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(prefix.File("install.log"));
  ASSERT_TRUE(fs::exists(prefix.File("lib/hexplanet/hexplanet-physics.so")));
  ASSERT_FALSE(fs::exists(prefix.File("bin/hexplanet-physics.so")));
  ProgramResult r = RunProgramAt("/usr/bin/env", {"-C", "/", prefix.File("bin/hexplanet"), "--headless", "--autoplay",
                                                  "--seconds", "400", "--log-level", "warning", "--data-dir", data.Path()},
                                 {"LD_DEBUG=libs"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(LoadedLibraries(r.err).find(prefix.File("lib/hexplanet/hexplanet-physics.so")), std::string::npos);
  const auto summary = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
  EXPECT_TRUE(summary["won"].get<bool>());
  EXPECT_EQ(summary["tiles_opened"], 15);
  EXPECT_DOUBLE_EQ(summary["game_seconds"].get<double>(), 308.483);
}
