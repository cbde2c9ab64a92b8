// `hexplanet edit`: the editor's command, and --resave without a window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/CommandLine.h"
#include "app/DisplayModule.h"
#include "app/InstallDir.h"
#include "app/LevelLoader.h"
#include "editor/EditorWindow.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "planet/Hexsphere.h"

namespace editor {

using json = nlohmann::json;

// Builds the level in a throwaway scene purely as a check: a refusal leaves as a LevelError, and
// the scene itself is discarded. The returned text comes from the parsed JSON, not from the built
// objects.
std::string ResaveText(const std::string& path) {
  const LevelFile level = ReadLevelFile(path);
  {
    // Only what the game accepts is written again.
    auto store = engine::SqliteSettingsStore::OpenMemory();
    // The build gets an empty in-memory settings store, so no stored progress can influence it.
    engine::SetPrefs(store.get());
    // Declared after the store and before the scene, so destruction runs scene, reset, store: the
    // scene still has its settings while it goes, and the global pointer is cleared before the
    // store it refers to disappears. This also holds when BuildLevel throws.
    struct Reset {
      ~Reset() {
        Hexsphere::planetInstances.clear();
        engine::SetPrefs(nullptr);
      }
    } reset;
    engine::Scene scene("resave");
    BuildLevel(scene, level);
  }
  return LevelText(level.json);
}

// Returns 2 for a wrong command line, 1 when something fails while working, 0 after help or a
// finished resave, and otherwise what the editor window returns. Options are parsed completely
// before files are touched.
int RunEditCommand(const std::vector<std::string>& args) {
  std::string level, resave, screenshot;
  std::optional<double> seconds;
  int detail = 3;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as a level
    // file or an option.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "hexplanet: option %s needs a value\n", a.c_str());
        return std::nullopt;
      }
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    }
    if (a == "--resave") {
      auto v = value();
      if (!v) return 2;
      resave = *v;
    } else if (a == "--detail") {
      auto v = value();
      if (!v) return 2;
      // Exactly one digit from 0 to 5 passes; "03" or "3x" fails on its length.
      if (v->size() != 1 || (*v)[0] < '0' || (*v)[0] > '5') {
        std::fprintf(stderr, "hexplanet: --detail needs a whole number from 0 to 5, got '%s'\n", v->c_str());
        return 2;
      }
      detail = (*v)[0] - '0';
    } else if (a == "--seconds") {
      auto v = value();
      if (!v) return 2;
      char* end = nullptr;
      const double s = std::strtod(v->c_str(), &end);
      // A leftover character at end rejects input such as "5s". Writing the test as !(s >= 0.0)
      // also rejects NaN, for which each comparison is false, and the upper bound rejects
      // infinity.
      if (v->empty() || *end || !(s >= 0.0) || s > 1e9) {
        std::fprintf(stderr, "hexplanet: --seconds needs a non-negative number, got '%s'\n", v->c_str());
        return 2;
      }
      seconds = s;
    } else if (a == "--screenshot") {
      auto v = value();
      if (!v) return 2;
      screenshot = *v;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "hexplanet: unknown option '%s' for edit (try --help)\n", a.c_str());
      return 2;
    } else if (level.empty()) {
      level = a;
    } else {
      std::fprintf(stderr, "hexplanet: edit takes one level file, got '%s' too\n", a.c_str());
      return 2;
    }
  }
  if (!screenshot.empty()) {
    CommandLine paths;
    paths.screenshotPath = screenshot;
    try {
      CheckCommandLinePaths(paths);  // found out before the window opens, not after it closes
    } catch (const UsageError& e) {
      std::fprintf(stderr, "hexplanet: %s\n", e.message.c_str());
      return 2;
    }
  }
  std::string error;
  const std::optional<std::string> installDir = FindInstallDir(error);
  if (!installDir) {
    std::fprintf(stderr, "hexplanet: %s\n", error.c_str());
    return 1;
  }
  // The asset root has to be set before a level is built, which both the resave and the session
  // below do.
  engine::Assets::SetRoot(*installDir + "/assets");
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  // Resaving finishes here without loading the display module, so it works where no window can
  // open.
  if (!resave.empty()) {
    if (level.empty()) {
      std::fprintf(stderr, "hexplanet: --resave needs a level file to read\n");
      return 2;
    }
    std::string text;
    try {
      text = ResaveText(level);
    } catch (const LevelError& e) {
      std::fprintf(stderr, "hexplanet: %s\n", e.what());
      return 1;
    }
    if (!WriteWhole(resave, text, error)) {
      std::fprintf(stderr, "hexplanet: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }

  std::optional<LevelDocument> doc;
  if (level.empty()) {
    // The detail level matters only for a new planet; with a level file it comes from the file.
    doc = LevelDocument::NewPlanet(detail, "");
  } else {
    // A file the loader refuses still opens, with the refusal shown where it points; one that is
    // not JSON at all (or cannot be read) cannot.
    try {
      // ReadLevelFile throws a LevelError on refusal, and the fallback below then tries to read
      // the same file as plain JSON.
      doc = LevelDocument(ReadLevelFile(level).json);
    } catch (const LevelError& e) {
      std::error_code ec;
      std::string text;
      if (std::filesystem::is_regular_file(level, ec)) {
        // Stays null if the file cannot be opened or parsed, so the is_object test below fails and
        // the first refusal is reported.
        json parsed;
        try {
          std::FILE* f = std::fopen(level.c_str(), "rb");
          if (f) {
            char buffer[65536];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
            std::fclose(f);
          }
          parsed = ParseLevelText(text);
        } catch (const LevelError&) {
        }
        // A planet member is the least the editor needs; other faults are left for the session to
        // locate and show.
        if (parsed.is_object() && parsed.contains("planet")) doc = LevelDocument(parsed);
      }
      if (!doc) {
        std::fprintf(stderr, "hexplanet: %s\n", e.what());
        return 1;
      }
    }
  }
  auto console = std::make_shared<engine::ConsoleLogSink>();
  // The console prints errors only, while the log itself lets warnings through, because the
  // session gathers those with a sink of its own during a build.
  console->SetMinimumLevel(engine::LogLevel::Error);
  engine::Log::AddSink(console);
  int status;
  {
    // The inner block ends the session, and with it the scene, before the log sinks are cleared.
    // doc is moved from here and must not be used afterwards.
    EditorSession session(std::move(*doc), level);
    EditorWindowOptions options;
    options.screenshotPath = screenshot;
    options.seconds = seconds;
    // The window, its drawing and its panels live in the display module, loaded only now.
    DisplayModule* module = LoadDisplayModule(error);
    if (!module) {
      std::fprintf(stderr, "hexplanet: the editor needs its window: %s\n", error.c_str());
      status = 1;
    } else {
      status = module->RunEditor(session, options);
    }
  }
  engine::Log::ClearSinks();
  return status;
}

}  // namespace editor
