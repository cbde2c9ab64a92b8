// The real program in a real X window, driven as a player drives it (xdotool): settings chosen in
// the pause menu and a resized window come back at the next start; Quit saves as closing does.
// And a headless run never starts the audio system.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "engine/services/PlayerSettings.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/PauseMenu.h"
#include "support/RunProgram.h"
#include "support/TestDisplay.h"

using engine::PauseMenu;
using engine::PlayerSettings;

namespace {

constexpr const char* kXdotool = "/usr/bin/xdotool";

bool InXvfbRun() {
  const char* display = std::getenv("DISPLAY");
  return RealTestWindow() && display && *display;
}

std::string Xdo(const std::vector<std::string>& args) {
  return RunProgramAt(kXdotool, args).out;
}

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

/// The game's window once it is up, and the interface scale its log names; "" when it never came.
std::string WaitForWindow(const RunningProgram& game, const std::string& log, float& scale) {
  static const std::regex line("display: [0-9]+ dpi, interface scale ([0-9.]+)");
  for (int i = 0; i < 200; ++i) {
    std::smatch m;
    const std::string text = std::filesystem::exists(log) ? ReadFile(log) : "";
    if (std::regex_search(text, m, line)) {
      scale = std::stof(m[1].str());
      std::string id = RunProgramAt("/usr/bin/timeout", {"10", kXdotool, "search", "--sync", "--pid",
                                                          std::to_string(game.Pid()), "--name", "^hexplanet$"})
                           .out;
      id = id.substr(0, id.find('\n'));
      Pause(0.5);  // the first frames are drawn
      return id;
    }
    Pause(0.05);
  }
  return "";
}

void Click(const std::string& window, PauseMenu::Page page, const char* item, const glm::vec2& screen, float scale) {
  const glm::vec2 at = PauseMenu::Centre(page, item, screen, scale);
  Xdo({"mousemove", "--window", window, std::to_string(static_cast<int>(at.x)), std::to_string(static_cast<int>(at.y)),
       "click", "1"});
  Pause(0.3);
}

/// Waits up to `seconds` for the game to end by itself; stops it (and says so) when it does not.
ProgramResult EndWithin(RunningProgram& game, double seconds, bool& endedByItself) {
  endedByItself = false;
  for (int i = 0; i < static_cast<int>(seconds * 20) && !endedByItself; ++i) {
    siginfo_t info{};
    endedByItself = ::waitid(P_PID, static_cast<id_t>(game.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                    info.si_pid != 0;
    if (!endedByItself) Pause(0.05);
  }
  if (!endedByItself) game.Signal(SIGTERM);
  return game.Wait();
}

}  // namespace

TEST(Window, SettingsChosenInTheMenuAndTheWindowSizeSurviveARestart) {
  if (!InXvfbRun() || !std::filesystem::exists(kXdotool)) GTEST_SKIP() << "needs the Xvfb run and xdotool";
  TempDir data;
  const std::string log = data.File("hexplanet.log");
  {
    RunningProgram game({"--data-dir", data.Path()});
    float scale = 1.0f;
    const std::string window = WaitForWindow(game, log, scale);
    ASSERT_FALSE(window.empty()) << "the window did not open";
    Xdo({"windowsize", window, "1000", "600"});  // the player drags the window smaller
    Pause(0.5);
    const glm::vec2 screen{1000, 600};
    Xdo({"key", "--window", window, "Escape"});
    Pause(0.3);
    Click(window, PauseMenu::Page::Main, "Settings", screen, scale);
    Click(window, PauseMenu::Page::Settings, PlayerSettings::kMutedKey, screen, scale);
    Click(window, PauseMenu::Page::Settings, PlayerSettings::kFpsCounterKey, screen, scale);
    Click(window, PauseMenu::Page::Settings, PlayerSettings::kGoalHintsKey, screen, scale);
    Click(window, PauseMenu::Page::Settings, "Back", screen, scale);
    Click(window, PauseMenu::Page::Main, "Quit", screen, scale);
    bool byItself = false;
    const ProgramResult r = EndWithin(game, 10.0, byItself);
    EXPECT_TRUE(byItself) << "Quit ends the game";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"level\":\"demo\""), std::string::npos) << "the summary, as on closing";
    EXPECT_NE(ReadFile(log).find("[info] Save my game on scene demo"), std::string::npos) << "Quit saved";
  }
  {
    auto store = engine::SettingsStore::Open(data.File("prefs.sqlite3"));
    const PlayerSettings kept = PlayerSettings::Load(*store);
    EXPECT_TRUE(kept.sound.muted);
    EXPECT_EQ(kept.fpsCounter, std::optional<bool>(true));
    EXPECT_FALSE(kept.goalHints);
    EXPECT_EQ(kept.windowWidth, 1000);
    EXPECT_EQ(kept.windowHeight, 600);
    EXPECT_EQ(kept.sound.master, PlayerSettings().sound.master) << "what was not touched keeps its value";
  }
  RunningProgram again({"--data-dir", data.Path()});
  float scale = 1.0f;
  const std::string window = WaitForWindow(again, log, scale);
  const std::string geometry = window.empty() ? "" : Xdo({"getwindowgeometry", window});
  again.Signal(SIGTERM);
  const ProgramResult r = again.Wait();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(geometry.find("Geometry: 1000x600"), std::string::npos) << geometry;
  EXPECT_NE(ReadFile(log).find("settings: sound 80% (effects 100%) muted, window 1000x600, interface scale 100%, goal "
                               "hints off, frame rate shown"),
            std::string::npos)
      << ReadFile(log);
}

TEST(Window, HeadlessRunsNeverStartTheAudioSystem) {
  // SDL's disk driver writes what it would play to a file: the file appears only when the audio
  // system was started and a device opened.
  TempDir dir;
  const std::string audioFile = dir.File("audio.raw");
  const std::vector<std::string> env{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioFile};
  const ProgramResult headless =
      RunHexplanet({"--headless", "--autoplay", "--seconds", "60", "--data-dir", dir.File("a")}, env);
  ASSERT_EQ(headless.status, 0) << headless.err;
  EXPECT_FALSE(std::filesystem::exists(audioFile)) << "a headless run opened an audio device";
  const ProgramResult shot = RunHexplanet(
      {"--headless", "--seconds", "1", "--data-dir", dir.File("b"), "--screenshot", dir.File("shot.png")}, env);
  ASSERT_EQ(shot.status, 0) << shot.err;
  EXPECT_TRUE(std::filesystem::exists(dir.File("shot.png")));
  EXPECT_FALSE(std::filesystem::exists(audioFile)) << "the offscreen screenshot opened an audio device";

  // The same probe on a run in a window does see the sound start.
  if (!InXvfbRun()) return;
  const ProgramResult windowed = RunHexplanet({"--seconds", "1", "--data-dir", dir.File("c")}, env);
  ASSERT_EQ(windowed.status, 0) << windowed.err;
  EXPECT_TRUE(std::filesystem::exists(audioFile)) << windowed.err;
  EXPECT_NE(windowed.err.find("[info] sound: playing through disk"), std::string::npos) << windowed.err;
}
