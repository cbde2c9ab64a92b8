// hexplanet: plays a level in a window or headless, edits the settings store (prefs) or makes
// new planets (generate).
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GenerateCommand.h"
#include "app/GameRunner.h"
#include "app/PrefsCommand.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine cl;
  try {
    cl = ParseCommandLine(args);
    if (!cl.help && !cl.version && !cl.prefsArgs && !cl.generateArgs) CheckCommandLinePaths(cl);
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
  return RunGame(cl);
}
