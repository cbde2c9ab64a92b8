// hexplanet: plays a level in a window or headless, edits the settings store (prefs), makes new
// planets (generate) or looks after the analytics queue (analytics).
#include <cstdio>
#include <string>
#include <vector>

#include "app/AnalyticsCommand.h"
#include "app/CommandLine.h"
#include "app/GenerateCommand.h"
#include "app/GameRunner.h"
#include "app/PhysicsModule.h"
#include "app/PrefsCommand.h"
#include "app/StartClock.h"
#include "editor/EditorWindow.h"

int main(int argc, char** argv) {
  startclock::MarkMain();
  UsePhysicsModule();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "edit") return editor::RunEditCommand({args.begin() + 1, args.end()});
  CommandLine cl;
  try {
    cl = ParseCommandLine(args);
    if (!cl.help && !cl.version && !cl.prefsArgs && !cl.analyticsArgs && !cl.generateArgs) CheckCommandLinePaths(cl);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "hexplanet: %s\n", e.message.c_str());
    return 2;
  }
  if (cl.generateArgs) return RunGenerateCommand(*cl.generateArgs);
  if (cl.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  if (cl.prefsArgs) return RunPrefsCommand(*cl.prefsArgs, cl.dataDir);
  if (cl.analyticsArgs) return RunAnalyticsCommand(*cl.analyticsArgs, cl.dataDir);
  // A run that plays: the physics module loads while the game starts and the level builds.
  if (std::string error; !StartLoadingPhysicsModule(error)) {
    std::fprintf(stderr, "hexplanet: %s\n", error.c_str());
    return 1;
  }
  return RunGame(cl);
}
