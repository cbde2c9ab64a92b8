/*
 * Turns the argument words into a CommandLine and supplies the help text, the version and the
 * default data directory. ParseCommandLine goes through the words once, from left to right, and
 * small helpers check each value, throwing UsageError with the line to print. The words of the
 * prefs, analytics and generate subcommands are only collected here, not interpreted.
 * CheckCommandLinePaths is a separate step on the finished result, because it looks at the disk
 * while parsing does not.
 */
#include "app/CommandLine.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>

#ifndef HEXPLANET_VERSION
// Used when the build defines no version. The word then also appears in the analytics stamp and
// user agent, which take it from GameVersionNumber.
#define HEXPLANET_VERSION "unknown"
#endif

namespace {

// Moves the caller's index onto the value, so that the loop's own ++i steps past it. The next word
// is taken whatever it looks like: "--level --headless" makes "--headless" the level's path.
std::string NeedValue(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw UsageError{"option " + args[i] + " needs a value"};
  return args[++i];
}

double ParseSeconds(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // strtod reports where it stopped, so "5s" is refused at the s. Empty text would pass that test,
  // as it stops at the closing zero at once, and needs its own. Writing !(value >= 0.0) instead of
  // value < 0.0 also refuses NaN, for which every such comparison is false, and the upper limit
  // refuses infinity.
  if (text.empty() || *end != '\0' || !(value >= 0.0) || value > 1e9)
    throw UsageError{"--seconds needs a non-negative number, got '" + text + "'"};
  return value;
}

std::uint32_t ParseSeed(const std::string& text) {
  std::uint32_t value = 0;
  // For an unsigned type from_chars accepts no sign, so "-1" fails instead of wrapping round.
  // 4294967296 sets ec as out of range, and "12x" leaves ptr before the x.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
    throw UsageError{"--seed needs a whole number from 0 to 4294967295, got '" + text + "'"};
  return value;
}

// Two options share this, so the caller passes the option's name for the message. The level has no
// value until ParseLogLevel accepts the text and is not read before that.
engine::LogLevel ParseLevel(const std::string& option, const std::string& text) {
  engine::LogLevel level;
  if (!engine::ParseLogLevel(text, level))
    throw UsageError{option + " must be debug, info, warning or error, got '" + text + "'"};
  return level;
}

std::string ParseDataDir(const std::string& text) {
  // An empty folder name would silently mean the default one.
  if (text.empty()) throw UsageError{"--data-dir needs a folder name, got an empty one"};
  return text;
}

}  // namespace

// A variable that is set but empty counts as unset. With neither variable usable the path starts
// with ".", so it depends on the folder the program was started in.
std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/hexplanet";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/hexplanet";
}

std::string VersionText() { return std::string("hexplanet ") + HEXPLANET_VERSION + "\n"; }

std::string GameVersionNumber() { return HEXPLANET_VERSION; }

// Put together on each call, because the data directory shown comes from the present environment.
// The other defaults are typed in by hand: a change to the seed in CommandLine or to
// kDefaultHeadlessSeconds has to be repeated here.
std::string UsageText() {
  return "usage: hexplanet [OPTION]...\n"
         "       hexplanet [--data-dir DIR] prefs list|get KEY|set KEY VALUE|delete KEY|reset [--yes]\n"
         "       hexplanet [--data-dir DIR] analytics status|flush|clear [--yes]\n"
         "       hexplanet generate [--seed N] [--detail 2..4] [--size small|medium|large] [--out FILE]\n"
         "       hexplanet edit [LEVEL] [--detail N] [--seconds N] [--screenshot FILE]\n"
         "       hexplanet edit LEVEL --resave OUT\n"
         "\n"
         "Plays a level of hexplanet in a window, or headless with --headless.\n"
         "\n"
         "Options:\n"
         "  --headless            run without a display, as fast as possible (fixed 1/60 s frames);\n"
         "                        also used when no window can be opened\n"
         "  --level FILE          the level to play (default: the bundled demo level)\n"
         "  --data-dir DIR        where the settings store and logs live\n"
         "                        (default: $XDG_DATA_HOME/hexplanet, else ~/.local/share/hexplanet;\n"
         "                        now " + DefaultDataDir() + ")\n"
         "  --seconds N           quit (and save) after N seconds of game time\n"
         "                        (default: none in a window, 60 headless)\n"
         "  --autoplay            the built-in player plays the level (default: you play)\n"
         "  --seed N              seed of the shared random source, 0 to 4294967295 (default: 1)\n"
         "  --screenshot FILE     write the last frame to FILE as PNG, also headless (default: none)\n"
         "  --log-level LEVEL     lowest level shown on standard error: debug, info, warning or\n"
         "                        error (default: info)\n"
         "  --log-file-level LEVEL\n"
         "                        lowest level kept in DIR/hexplanet.log (default: info;\n"
         "                        debug adds every record a save writes)\n"
         "  --version             print the version and exit\n"
         "  -h, --help            print this help and exit\n"
         "\n"
         "Settings store (DIR/prefs.sqlite3; --data-dir may stand before or after prefs):\n"
         "  prefs list                 every key with its kind and value\n"
         "  prefs get KEY              the value of KEY (a missing key is an error)\n"
         "  prefs set KEY VALUE [--kind int|float|text]\n"
         "                             write VALUE (default kind: the key's present kind, else text)\n"
         "  prefs delete KEY           remove KEY (a missing key is an error)\n"
         "  prefs reset [--yes]        remove every key; asks first unless --yes is given, and\n"
         "                             refuses without --yes when standard input is not a terminal\n"
         "  Put -- before a KEY or VALUE that begins with --.\n"
         "\n"
         "Analytics (events wait in DIR/analytics.jsonl; they are sent only with consent,\n"
         "Settings.analyticsConsent 1, to Settings.analyticsEndpoint, an https:// URL or\n"
         "http:// on localhost; a window asks once when an endpoint is set):\n"
         "  analytics status           what is queued, where it goes, whether consent was given\n"
         "  analytics flush            send the queue now, showing progress\n"
         "  analytics clear [--yes]    drop the queue; asks first unless --yes is given\n"
         "New planets:\n"
         "  generate                   make a new level, check that the built-in player wins it\n"
         "                             and opens every hidden tile, and write it\n"
         "    --seed N                 the planet's seed, 0 to 4294967295 (default: 1); the same\n"
         "                             seed and options always make the same file\n"
         "    --detail N               subdivisions of the planet, 2 to 4 (default: 2)\n"
         "    --size SIZE              small, medium or large: how long its chain is (default: medium)\n"
         "    --out FILE               where to write it (default: standard output)\n"
         "\n"
         "Controls:\n"
         "  W A S D, arrow keys            walk\n"
         "  drag the mouse or a finger     walk towards where you drag (a joystick)\n"
         "  gamepad left stick or d-pad    walk (up walks away from the camera)\n"
         "  Q and E, right-drag, right stick  turn the camera around the character\n"
         "  mouse wheel, + and -           zoom the camera\n"
         "  click or tap                   press the button or machine under the pointer\n"
         "  Escape                         pause menu: resume, settings, quit\n"
         "  F11, Alt+Enter                 fullscreen on and off\n"
         "  closing the window             quit (the game saves first)\n"
         "  Walk into trees and rocks to work them, and into input places to pay what they ask.\n"
         "\n"
         "Editor (hexplanet edit): opens LEVEL, or a new planet of detail level N (0 to 5, default 3),\n"
         "  in a window (--seconds N closes it after N seconds); --resave OUT writes LEVEL as the editor\n"
         "  saves it, without a window.\n"
         "  right-drag, arrow keys, Q and E  orbit    mouse wheel, + and -  zoom\n"
         "  1 to 6  tools (heights, walking costs, groups, objects, materials, select)\n"
         "  Page Up and Page Down  the object to place    click or drag  use the tool\n"
         "  shift-click, drag with the select tool  select many    Escape  select nothing\n"
         "  Delete  remove what stands on the selection    Ctrl+Z, Ctrl+Y  undo, redo\n"
         "  Ctrl+S  save\n"
         "\n"
         "Exit status: 0 on success, 1 on a fatal error, 2 on a usage error.\n";
}

// An option given twice keeps its last value. Once prefs or analytics has been seen there is no
// way back to the game's options: "--seed 5 prefs list" sets the seed, but "prefs list --seed 5"
// hands both last words to the subcommand.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  bool inPrefs = false, prefsOptionsEnded = false;
  std::vector<std::string>* subArgs = nullptr;  // prefs' or analytics' own words
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // True for analytics as well as prefs; subArgs tells which list receives the words.
    if (inPrefs) {
      // The program's own options may follow "prefs"; every other word is the subcommand's.
      if (!prefsOptionsEnded && a == "--data-dir") {
        cl.dataDir = ParseDataDir(NeedValue(args, i));
      } else if (!prefsOptionsEnded && (a == "--help" || a == "-h")) {
        cl.help = true;
      } else {
        // The "--" is passed on too, since the subcommand has to see it. "prefs set -- --data-dir
        // x" stores set, --, --data-dir and x, and leaves dataDir alone.
        if (a == "--") prefsOptionsEnded = true;
        subArgs->push_back(a);
      }
    } else if (a == "generate" && i == 0) {
      // Counts only as the very first word; after "--headless" it is an unknown option. It takes
      // all that follows, even --help, so the loop has nothing left to do.
      cl.generateArgs.emplace(args.begin() + 1, args.end());
      break;
    } else if (a == "prefs") {
      inPrefs = true;
      // emplace makes an empty list, so a bare "prefs" still differs from no subcommand at all.
      // The pointer leads into cl and is used only within this loop.
      subArgs = &cl.prefsArgs.emplace();
    } else if (a == "analytics") {
      inPrefs = true;
      subArgs = &cl.analyticsArgs.emplace();
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--autoplay") {
      cl.autoplay = true;
    } else if (a == "--level") {
      cl.levelPath = NeedValue(args, i);
    } else if (a == "--data-dir") {
      cl.dataDir = ParseDataDir(NeedValue(args, i));
    } else if (a == "--seconds") {
      cl.seconds = ParseSeconds(NeedValue(args, i));
    } else if (a == "--seed") {
      cl.seed = ParseSeed(NeedValue(args, i));
    } else if (a == "--screenshot") {
      cl.screenshotPath = NeedValue(args, i);
      // An empty path means that no screenshot is wanted, so an empty name would otherwise be
      // dropped without a word.
      if (cl.screenshotPath.empty()) throw UsageError{"--screenshot needs a file name, got an empty one"};
    } else if (a == "--log-level") {
      // The reference a stays on the option's own word although NeedValue moves i, so the message
      // names the option and not its value.
      cl.logLevel = ParseLevel(a, NeedValue(args, i));
    } else if (a == "--log-file-level") {
      cl.fileLogLevel = ParseLevel(a, NeedValue(args, i));
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else {
      throw UsageError{"unknown option '" + a + "' (try --help)"};
    }
  }
  // Empty can only mean that --data-dir was not given, as ParseDataDir refuses an empty name.
  if (cl.dataDir.empty()) cl.dataDir = DefaultDataDir();
  return cl;
}

void CheckCommandLinePaths(const CommandLine& cl) {
  namespace fs = std::filesystem;
  if (cl.screenshotPath.empty()) return;
  // Found out now rather than after the whole run has been played.
  const fs::path path(cl.screenshotPath);
  // A bare "shot.png" has an empty parent path, which stands for the current folder.
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code ec;
  // With ec passed in, a failed lookup returns false instead of throwing a filesystem error, so
  // the caller has only UsageError to handle.
  if (!fs::is_directory(folder, ec))
    throw UsageError{"--screenshot " + cl.screenshotPath + ": the folder " + folder.string() + " does not exist"};
  if (fs::is_directory(path, ec))
    throw UsageError{"--screenshot " + cl.screenshotPath + ": is a folder, not a file name"};
  // Asks the system instead of reading the mode bits, so a file system mounted read-only is
  // noticed too.
  if (::access(folder.c_str(), W_OK) != 0)
    throw UsageError{"--screenshot " + cl.screenshotPath + ": the folder " + folder.string() + " is not writable"};
}
