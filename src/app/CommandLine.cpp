#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>

namespace {

std::string NeedValue(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw UsageError{"option " + args[i] + " needs a value"};
  return args[++i];
}

double ParseSeconds(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value >= 0.0) || value > 1e9)
    throw UsageError{"--seconds needs a non-negative number, got '" + text + "'"};
  return value;
}

std::uint32_t ParseSeed(const std::string& text) {
  std::uint32_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
    throw UsageError{"--seed needs a whole number from 0 to 4294967295, got '" + text + "'"};
  return value;
}

}  // namespace

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/hexplanet";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/hexplanet";
}

std::string UsageText() {
  return "usage: hexplanet [--headless] [--level FILE] [--data-dir DIR] [--seconds N] [--autoplay]\n"
         "                 [--seed N] [--screenshot FILE] [--log-level info|warning|error]\n"
         "       hexplanet [--data-dir DIR] prefs list|get KEY|set KEY VALUE|delete KEY|reset\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "prefs") {
      cl.prefsArgs = std::vector<std::string>(args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--autoplay") {
      cl.autoplay = true;
    } else if (a == "--level") {
      cl.levelPath = NeedValue(args, i);
    } else if (a == "--data-dir") {
      cl.dataDir = NeedValue(args, i);
    } else if (a == "--seconds") {
      cl.seconds = ParseSeconds(NeedValue(args, i));
    } else if (a == "--seed") {
      cl.seed = ParseSeed(NeedValue(args, i));
    } else if (a == "--screenshot") {
      cl.screenshotPath = NeedValue(args, i);
    } else if (a == "--log-level") {
      std::string level = NeedValue(args, i);
      if (!engine::ParseLogLevel(level, cl.logLevel))
        throw UsageError{"--log-level must be info, warning or error, got '" + level + "'"};
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else {
      throw UsageError{"unknown option '" + a + "' (try --help)"};
    }
  }
  if (cl.dataDir.empty()) cl.dataDir = DefaultDataDir();
  return cl;
}
