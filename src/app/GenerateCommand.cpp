// The `hexplanet generate` subcommand.
#include "app/GenerateCommand.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "app/InstallDir.h"
#include "app/LevelWriter.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"

namespace {

// Returns the word after option `i` and moves `i` onto it, so the caller's loop steps past the
// value. That word is taken whatever it looks like: `--out --seed` makes `--seed` the file name.
// Only an option that ends the list throws.
std::string Value(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw UsageError{"generate: option " + args[i] + " needs a value (" + GenerateUsageLine() + ")"};
  return args[++i];
}

[[noreturn]] void Bad(const std::string& what) { throw UsageError{"generate: " + what + " (" + GenerateUsageLine() + ")"}; }

std::string OneDecimal(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", seconds);
  return buffer;
}

/// Writes `text` to `path` through a file beside it, so a failed write leaves the old file whole.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
  // Beside the target, so both names share a folder and the rename can swap the finished file in
  // as one step.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // The explicit flush pushes buffered bytes out while a failure, such as a full disk, can still
    // be seen; the stream's destructor would drop it.
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
      error = "cannot write " + temporary;
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    // The message is built first because the remove below reuses `ec` and overwrites the rename's
    // error.
    error = "cannot write " + path + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace

std::string GenerateUsageLine() {
  return "usage: hexplanet generate [--seed N] [--detail 2..4] [--size small|medium|large] [--out FILE]";
}

// An option given twice keeps its last value, and `args` starts after the subcommand's own name.
GenerateArgs ParseGenerateArgs(const std::vector<std::string>& args) {
  GenerateArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--seed") {
      const std::string text = Value(args, i);
      std::uint32_t seed = 0;
      const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
      // The whole word must be digits: "12x" stops with `ptr` at the x, "-1" is refused because
      // the type is unsigned, and 4294967296 comes back as out of range.
      if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
        Bad("--seed needs a whole number from 0 to 4294967295, got '" + text + "'");
      parsed.options.seed = seed;
    } else if (a == "--detail") {
      const std::string text = Value(args, i);
      if (text != "2" && text != "3" && text != "4") Bad("--detail needs 2, 3 or 4, got '" + text + "'");
      // The test above leaves one digit, so '3' - '0' gives 3.
      parsed.options.detail = text[0] - '0';
    } else if (a == "--size") {
      const std::string text = Value(args, i);
      const auto size = ParsePlanetSize(text);
      if (!size) Bad("--size needs small, medium or large, got '" + text + "'");
      parsed.options.size = *size;
    } else if (a == "--out") {
      parsed.outPath = Value(args, i);
      if (parsed.outPath.empty()) Bad("--out needs a file name, got an empty one");
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad option later in the line is still a usage error.
      parsed.help = true;
    } else {
      Bad("unknown option '" + a + "'");
    }
  }
  return parsed;
}

std::optional<GeneratedPlanet> GenerateCheckedPlanet(const GenerateOptions& options,
                                                     const std::function<void(const std::string&)>& progress,
                                                     const LevelChecker& check) {
  for (int subSeed = 0; subSeed < kGenerateTries; ++subSeed) {
    const auto level = GenerateLevel(options, subSeed, progress);
    // A sub-seed that yields no level still uses up one of the tries.
    if (!level) continue;
    GeneratedPlanet planet;
    planet.subSeed = subSeed;
    planet.text = WriteLevelText(*level);
    const std::string name = GeneratedSceneName(options);
    const std::string prefix = "generate: planet " + std::to_string(options.seed) + ", sub-seed " + std::to_string(subSeed);
    try {
      // The check plays the level parsed back from the text that will be written, not the
      // generator's own object, so a fault in writing or reading it shows up here.
      const LevelFile file = ParseLevelFile(name + ".json", planet.text);
      if (progress) progress(prefix + ": check: the built-in player plays it");
      planet.check = check(file, progress);
    } catch (const LevelError& e) {
      // A LevelError from the parsing or the check is kept in this try's result instead of ending
      // the search.
      planet.check.error = e.what();
    }
    const LevelCheckResult& c = planet.check;
    if (c.Passed()) {
      if (progress)
        progress(prefix + ": check: won at " + OneDecimal(c.gameSeconds) + " s with " + std::to_string(c.opened) +
                 " of " + std::to_string(c.hidden) + " hidden tiles open");
      return planet;
    }
    // An error text takes precedence; without one the line gives the outcome and the tile count,
    // and it allows for a game that was won yet did not pass.
    if (progress)
      progress(prefix + ": check failed: " +
               (!c.error.empty() ? c.error
                                 : std::string(c.won ? "won" : "not won") + " after " + OneDecimal(c.gameSeconds) +
                                       " s with " + std::to_string(c.opened) + " of " + std::to_string(c.hidden) +
                                       " hidden tiles open"));
  }
  return std::nullopt;
}

// Usage errors, including an unusable --out folder, are settled before any costly work and return
// 2; later failures return 1.
int RunGenerateCommand(const std::vector<std::string>& args) {
  GenerateArgs parsed;
  try {
    parsed = ParseGenerateArgs(args);
    if (!parsed.outPath.empty()) {
      // Found out before the planet is made and played.
      namespace fs = std::filesystem;
      const fs::path path(parsed.outPath);
      // A bare name such as "planet.json" has an empty parent and means the current folder;
      // "maps/a.json" gives "maps".
      const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
      std::error_code ec;
      if (!fs::is_directory(folder, ec)) Bad("--out " + parsed.outPath + ": the folder " + folder.string() + " does not exist");
      if (fs::is_directory(path, ec)) Bad("--out " + parsed.outPath + ": is a folder, not a file name");
      // The folder's permission matters because the temporary file is created and renamed there.
      if (::access(folder.c_str(), W_OK) != 0) Bad("--out " + parsed.outPath + ": the folder " + folder.string() + " is not writable");
    }
  } catch (const UsageError& e) {
    std::fprintf(stderr, "hexplanet: %s\n", e.message.c_str());
    return 2;
  }
  // Comes after the --out checks, so help asked for together with a missing folder reports the
  // folder instead.
  if (parsed.help) {
    std::printf("%s\n", GenerateUsageLine().c_str());
    return 0;
  }
  std::string error;
  const auto installDir = FindInstallDir(error);
  if (!installDir) {
    std::fprintf(stderr, "hexplanet: %s\n", error.c_str());
    return 1;
  }
  // Has to precede the generation below, which needs the assets root.
  engine::Assets::SetRoot(*installDir + "/assets");
  auto console = std::make_shared<engine::ConsoleLogSink>();
  console->SetMinimumLevel(engine::LogLevel::Warning);
  engine::Log::AddSink(console);
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  // No checker is passed, so the default CheckLevel plays each planet. Progress goes to standard
  // error, which keeps standard output for the level text.
  const auto planet = GenerateCheckedPlanet(parsed.options, [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
  });
  engine::Log::ClearSinks();
  if (!planet) {
    std::fprintf(stderr, "hexplanet: generate: no planet from seed %u was won by the built-in player in %d tries\n",
                 parsed.options.seed, kGenerateTries);
    return 1;
  }
  if (parsed.outPath.empty()) {
    std::fwrite(planet->text.data(), 1, planet->text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // An existing file is touched only now, once a planet has passed; a search that finds none
  // leaves it as it was.
  if (!WriteWhole(parsed.outPath, planet->text, error)) {
    std::fprintf(stderr, "hexplanet: generate: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "generate: wrote %s\n", parsed.outPath.c_str());
  return 0;
}
