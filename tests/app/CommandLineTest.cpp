/*
 * Starts the built game with chosen arguments and judges it by exit status, standard output,
 * standard error and the files it leaves in its data folder. A run that goes well exits with 0 and
 * prints a JSON summary, which the tests parse; a refusal exits with 1 for a settings store it
 * cannot use and 2 for a bad argument, with one line on standard error. Temporary folders keep the
 * tests apart, and where a test runs the game twice on one folder, the second run finds what the
 * first one left. The last test calls the data lookup directly and starts no program.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/InstallDir.h"

#include "support/RunProgram.h"

TEST(CommandLine, HeadlessRunPrintsOneSummaryLine) {
  TempDir data;
  ProgramResult r = RunHexplanet({"--headless", "--seconds", "2", "--data-dir", data.Path()});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  // The first newline must also be the last character, which rules out both a second line and a
  // missing line end. The check for empty output has to come first: size() - 1 would wrap round to
  // npos there, the very value find returns, and the comparison would hold.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "exactly one line on standard output";
  auto summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["level"], "demo");
  // Time advances in whole frames, so the total may miss the wanted 2 seconds by up to one frame;
  // 2 s at 60 frames a second gives the 120 frames checked next.
  EXPECT_NEAR(summary["game_seconds"].get<double>(), 2.0, 1.0 / 60.0);
  EXPECT_EQ(summary["frames"], 120);
  EXPECT_TRUE(summary.contains("wall_seconds"));
  EXPECT_EQ(summary["won"], false);
}

// The start-up figure: the summary and the debug line give the same time, from the process's
// start to the end of the first frame, which cannot be longer than the whole run took.
TEST(CommandLine, HeadlessRunTellsWhenItsFirstFrameEnded) {
  TempDir data;
  // Taken before the child process exists and read again after it has ended, so the measured span
  // encloses the child's whole life and bounds any time it reports about itself.
  const auto begin = std::chrono::steady_clock::now();
  // 0.01 s is less than one frame of 1/60 s (about 0.0167 s), so this is the shortest useful run:
  // it still plays one frame, and there is a first frame to report.
  ProgramResult r = RunHexplanet({"--headless", "--seconds", "0.01", "--log-level", "debug", "--data-dir", data.Path()});
  const double outsideMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  ASSERT_EQ(r.status, 0) << r.err;
  const auto summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["frames"], 1);
  const double firstFrame = summary["first_frame_ms"].get<double>();
  EXPECT_GT(firstFrame, 0.0);
  EXPECT_LT(firstFrame, outsideMs);
  const std::size_t at = r.err.find("[debug] first frame ");
  ASSERT_NE(at, std::string::npos) << r.err;
  // sscanf counts the numbers it has read, so a result of 2 means both times were found in the
  // debug line.
  double told = 0.0, beforeMain = 0.0;
  ASSERT_EQ(std::sscanf(r.err.c_str() + at, "[debug] first frame %lf ms after the process started (%lf ms before main)",
                        &told, &beforeMain), 2) << r.err.substr(at);
  EXPECT_NEAR(told, firstFrame, 0.001);
  // Together with the next check this fixes the order of events: process start, then main, then
  // the end of the first frame.
  EXPECT_GT(beforeMain, 0.0);
  EXPECT_LT(beforeMain, told);
  // Not on the console at the default level, and only once.
  EXPECT_EQ(r.err.find("first frame", at + 20), std::string::npos);
  ProgramResult quiet = RunHexplanet({"--headless", "--seconds", "0.05", "--data-dir", data.Path()});
  EXPECT_EQ(quiet.err.find("first frame"), std::string::npos) << quiet.err;
}

TEST(CommandLine, UsageErrorsExitTwoWithOneLine) {
  TempDir data;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"--seconds"}, {"--seconds", "-1"}, {"--seconds", "ten"},
           {"--seed", "x"}, {"--log-level", "loud"}, {"--log-file-level", "loud"}, {"--data-dir", ""},
           {"--screenshot", "/nonexistent/x.png"}, {"--screenshot", ""}, {"--screenshot", "/tmp"}}) {
    // A usable data folder is added after the faulty arguments, so that the fault under test is
    // the only reason to refuse. For the empty --data-dir it also shows that a good value later on
    // the line does not make up for a bad one before it.
    std::vector<std::string> full = args;
    full.insert(full.end(), {"--data-dir", data.Path()});
    ProgramResult r = RunHexplanet(full);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(CommandLine, StoreThatIsNotADatabaseIsRefusedAndLeftAlone) {
  TempDir data;
  const std::string text = "these are my notes, not a settings store\n";
  // Plain text stands where the game expects its database. The final comparison of the whole
  // content shows that the refusal came without overwriting, repairing or emptying the file.
  WriteFile(data.File("prefs.sqlite3"), text);
  ProgramResult r = RunHexplanet({"--headless", "--seconds", "1", "--data-dir", data.Path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(ReadFile(data.File("prefs.sqlite3")), text);
}

TEST(CommandLine, ReadOnlyStoreIsRefusedAndLeftAlone) {
  TempDir data;
  // A normal short run creates a valid store, so the refusal below can only come from the file
  // modes and not from the content.
  ProgramResult first = RunHexplanet({"--headless", "--seconds", "0.1", "--data-dir", data.Path()});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string store = data.File("prefs.sqlite3");
  const std::string before = ReadFile(store);
  // Readable but not writable by the user the game runs as.
  ::chmod(data.Path().c_str(), 0555);
  ::chmod(store.c_str(), 0444);
  // The folder was made read-only along with the file, because SQLite also needs to create journal
  // files beside its database.
  ProgramResult r = RunHexplanet({"--headless", "--seconds", "1", "--data-dir", data.Path()}, {}, true);
  ::chmod(data.Path().c_str(), 0700);  // so the folder can be removed by a normal user too
  // The folder's mode is put back before this check, since the skip leaves the test at once and
  // the temporary folder must still be removable.
  if (r.status == 126) GTEST_SKIP() << "root here cannot give up the capabilities that ignore file modes";
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(store), before);
}

TEST(CommandLine, HelpNamesEveryOptionWithItsDefaultAndTheControls) {
  ProgramResult r = RunHexplanet({"--help"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Searches for fragments rather than comparing the whole text, so the help may be reworded or
  // laid out anew as long as each option, default and control is still named.
  for (const char* text : {"--headless", "--level FILE", "--data-dir DIR", "--seconds N", "--autoplay", "--seed N",
                           "--screenshot FILE", "--log-level LEVEL", "--log-file-level LEVEL", "--version",
                           "--help", "prefs list", "prefs get KEY", "prefs set KEY VALUE [--kind int|float|text]",
                           "prefs delete KEY", "prefs reset [--yes]", "60 headless", "(default: 1)",
                           "(default: info)", "bundled demo level", "Controls:", "W A S D", "Q and E", "mouse wheel", "Escape"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;

  ProgramResult v = RunHexplanet({"--version"});
  EXPECT_EQ(v.status, 0);
  // "hexplanet " and the line end take 11 characters, so a size above 12 asks for a version of at
  // least two characters.
  EXPECT_TRUE(v.out.starts_with("hexplanet ") && v.out.ends_with("\n") && v.out.size() > 12) << v.out;
}

TEST(CommandLine, ScreenshotFolderIsCheckedBeforeAnythingIsPlayed) {
  TempDir data;
  // This folder is only named, never created. That it is still absent at the end proves that the
  // screenshot path was checked before the game set up its data, let alone played the 600 seconds.
  const std::string dir = data.File("never-made");
  ProgramResult r =
      RunHexplanet({"--headless", "--seconds", "600", "--data-dir", dir, "--screenshot", "/nonexistent/x.png"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "hexplanet: --screenshot /nonexistent/x.png: the folder /nonexistent does not exist\n");
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(CommandLine, DisplayThatCannotBeOpenedIsOneLineThenHeadless) {
  TempDir data;
  // Without --headless the program tries to open a window first, and here it is pointed at an X
  // display number that is not expected to exist. Failing to get one is no error: the status stays
  // 0 and the second is played headless.
  ProgramResult r = RunHexplanet({"--seconds", "1", "--data-dir", data.Path(), "--log-level", "error"},
                                 {"DISPLAY=:4242", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  ASSERT_EQ(r.status, 0) << r.err;
  // Lines of the program's own (a sanitizer build may add its report below them).
  std::istringstream lines(r.err);
  int own = 0;
  // The comparison yields 0 or 1, so each line adds at most one to the count, whichever of the two
  // prefixes it has.
  for (std::string line; std::getline(lines, line);) own += line.starts_with("hexplanet") || line.starts_with("[");
  EXPECT_EQ(own, 1) << r.err;
  EXPECT_NE(r.err.find("DISPLAY=:4242"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["frames"], 60) << "headless frames of 1/60 s";
}

TEST(CommandLine, LogLevelFiltersTheConsoleWhileTheFileKeepsInfo) {
  TempDir data;
  ProgramResult quiet = RunHexplanet({"--headless", "--seconds", "1", "--data-dir", data.Path(), "--log-level", "warning"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("[info]"), std::string::npos) << quiet.err;
  // The same run that kept info lines off the console must have written them to the file, which
  // shows that the two levels are set independently.
  const std::string log = ReadFile(data.File("hexplanet.log"));
  EXPECT_NE(log.find("[info] Save my game on scene demo"), std::string::npos) << log;
  EXPECT_EQ(log.find("[debug]"), std::string::npos) << "saved records are dumped only when asked for";

  // Uses the same folder again. The log was just shown to hold no debug line, so the one found
  // below must come from this run.
  ProgramResult dumped =
      RunHexplanet({"--headless", "--seconds", "1", "--data-dir", data.Path(), "--log-file-level", "debug"});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  EXPECT_EQ(dumped.err.find("[debug]"), std::string::npos) << "the console stays at info";
  EXPECT_NE(ReadFile(data.File("hexplanet.log")).find("[debug] Key: "), std::string::npos);
}

// An installed copy: <prefix>/bin/hexplanet reads <prefix>/share/hexplanet before the source tree.
TEST(CommandLine, InstalledProgramFindsItsDataBesideItself) {
  namespace fs = std::filesystem;
  TempDir prefix, data;
  fs::create_directories(prefix.File("bin"));
  // The program is copied rather than linked, so that its own path leads to this prefix. The
  // physics library goes along because it sits beside the program in the build folder too.
  fs::copy_file(HEXPLANET_BINARY, prefix.File("bin/hexplanet"));
  fs::copy_file(fs::path(HEXPLANET_BINARY).parent_path() / "hexplanet-physics.so", prefix.File("bin/hexplanet-physics.so"));
  const fs::path share = prefix.File("share/hexplanet");
  fs::create_directories(share / "levels");
  fs::copy(std::string(HEXPLANET_SOURCE_DIR) + "/assets", share / "assets", fs::copy_options::recursive);
  // Its demo level is another one, so the summary tells which folder was read.
  fs::copy_file(std::string(HEXPLANET_SOURCE_DIR) + "/levels/first.json", share / "levels/demo.json");
  ProgramResult r = RunProgramAt(prefix.File("bin/hexplanet"), {"--headless", "--seconds", "0.5", "--data-dir", data.Path()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The source tree still has its own demo level, which reports itself as "demo"; reading "first"
  // proves that the installed folder won.
  EXPECT_EQ(nlohmann::json::parse(r.out)["level"], "first");
}

TEST(CommandLine, DataLookupTriesBesideTheProgramThenTheSourceTreeAndNamesBoth) {
  namespace fs = std::filesystem;
  TempDir root;
  // The paths are worked out from text alone: the program name and its bin folder are dropped from
  // /opt/hx/bin/hexplanet, and share/hexplanet is added to the /opt/hx that is left. Neither
  // folder has to exist.
  EXPECT_EQ(GameDataCandidates("/opt/hx/bin/hexplanet", "/src/hx"),
            (std::vector<std::string>{"/opt/hx/share/hexplanet", "/src/hx"}));
  const std::vector<std::string> candidates{root.File("first"), root.File("second")};
  std::string error;
  // Neither candidate has been created yet, so the lookup fails and its message must list both
  // places in the order they were tried.
  EXPECT_FALSE(FindGameData(candidates, error));
  EXPECT_EQ(error, "no game data (levels/ and assets/) found in " + candidates[0] + " or " + candidates[1]);
  fs::create_directories(candidates[0] + "/levels");  // levels without assets is not the data
  fs::create_directories(candidates[1] + "/levels");
  fs::create_directories(candidates[1] + "/assets");
  // The first candidate has only levels/ at this point, so it is passed over for the complete
  // second one. Once it gains assets/ both are complete, and the order of the list decides.
  EXPECT_EQ(FindGameData(candidates, error), candidates[1]);
  fs::create_directories(candidates[0] + "/assets");
  EXPECT_EQ(FindGameData(candidates, error), candidates[0]);
}
