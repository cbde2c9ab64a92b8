// Reads a level file and builds its scene: planet, opening map, sources, machines, NPCs, enemies.
#include "app/LevelLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/GoalHints.h"
#include "app/LevelAnalytics.h"
#include "app/LevelBasics.h"
#include "app/LevelContext.h"
#include "app/LevelCrafting.h"
#include "app/LevelEnemies.h"
#include "app/LevelNpcs.h"
#include "app/LevelOpening.h"
#include "app/LevelPlanet.h"
#include "app/LevelPlayer.h"
#include "app/LevelReach.h"
#include "app/LevelSources.h"
#include "app/LevelWater.h"
#include "core/Constants.h"
#include "core/GameManager.h"
#include "engine/log/Log.h"

namespace {

constexpr std::uintmax_t kLargestLevelBytes = 64u << 20;

// Plain reads into one buffer of the file's size: no stream (nor the C++ locale it sets up) and no
// copies on the way.
std::string ReadWhole(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) throw LevelError(path + ": cannot read the file: " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw LevelError(path + ": cannot read the file: " + std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) throw LevelError(path + ": cannot read the file: " + std::strerror(ENOTSUP));
  if (static_cast<std::uintmax_t>(st.st_size) > kLargestLevelBytes)
    throw LevelError(path + ": the file is larger than 64 MiB");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw LevelError(path + ": cannot read the file");
  // One byte more than the file holds: the read that finds its end needs no bigger buffer.
  std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t have = 0;
  for (;;) {
    if (have == text.size()) {
      // Grown since it was measured: read on to its end, within the same limit.
      if (have > kLargestLevelBytes) break;
      text.resize(std::min<std::size_t>(text.size() * 2, kLargestLevelBytes + 1));
    }
    const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      throw LevelError(path + ": cannot read the file");
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (have > kLargestLevelBytes) throw LevelError(path + ": the file is larger than 64 MiB");
  text.resize(have);
  return text;
}

struct Section {
  const char* name;
  bool required;
  void (*build)(LevelContext&, const LevelNode&);
};

// Built in this order; each section's objects may refer to those of the sections before it.
constexpr Section kSections[] = {
    {"planet", true, &BuildLevelPlanet},
    {"hiddenTiles", false, &BuildLevelHiddenTiles},
    {"holders", false, &BuildLevelHolders},
    {"sources", false, &BuildLevelSources},
    {"craftMachines", false, &BuildLevelCrafting},
    {"npcs", false, &BuildLevelNpcs},
    {"enemies", false, &BuildLevelEnemies},
    {"water", false, &BuildLevelWater},
    {"player", false, &BuildLevelPlayer},
    {"analytics", false, &BuildLevelAnalytics},
};

/// What made a generated level: kept so the same planet can be made again; it builds nothing.
void ExpectGenerator(const LevelNode& root) {
  const auto node = root.Optional("generator");
  if (!node) return;
  node->Expect({"seed", "subSeed", "size"});
  const LevelNode seed = (*node)["seed"];
  if (!seed.Json().is_number_unsigned() || seed.Json().get<std::uint64_t>() > 4294967295u)
    seed.Fail("expected a whole number from 0 to 4294967295, found " + seed.Json().dump());
  (*node)["subSeed"].Int(0, 1000000);
  (*node)["size"].Choice({"small", "medium", "large"});
}

void ExpectSections(const LevelNode& root) {
  root.Optional("scene");  // refuses a top level that is not an object
  ExpectGenerator(root);
  for (const auto& [key, value] : root.Json().items()) {
    bool known = key == "scene" || key == "generator";
    for (const Section& section : kSections) known = known || key == section.name;
    if (!known) root[key].Fail("unknown member");
  }
}

void BuildSections(LevelContext& context, const LevelNode& root) {
  for (const Section& section : kSections) {
    if (auto node = root.Optional(section.name))
      section.build(context, *node);
    else if (section.required)
      root[section.name];  // names the missing member
  }
}

}  // namespace

LevelFile ReadLevelFile(const std::string& path) { return ParseLevelFile(path, ReadWhole(path)); }

LevelFile ParseLevelFile(const std::string& path, const std::string& text) {
  LevelFile level;
  level.path = path;
  try {
    level.json = ParseLevelText(text);
    LevelNode root(level.json, "");
    ExpectSections(root);
    level.sceneName = root.Text("scene", std::filesystem::path(path).stem().string());
    if (level.sceneName.empty()) root["scene"].Fail("the scene name is empty");
  } catch (const LevelError& e) {
    throw LevelError(path + ": " + e.what());
  }
  return level;
}

void BuildLevel(engine::Scene& scene, const LevelFile& level, const std::function<void()>& beforeHooks) {
  try {
    scene.Build([&] {
      LevelContext context{scene};
      const LevelNode root(level.json, "");
      BuildSections(context, root);
      BuildLevelBasics(context);
      // A generated planet keeps the character's record apart from the hand-made levels'.
      // It also names its seed above the goals.
      if (root.Has("generator")) {
        if (GameManager* manager = scene.FindFirst<GameManager>()) manager->playerKey = Constants::PLAYER + level.sceneName;
        if (GoalHints* hints = scene.FindFirst<GoalHints>())
          hints->heading = "Planet " + std::to_string(root["generator"]["seed"].Json().get<std::uint64_t>());
      }
      // Loaded all the same: an unreachable corner may be meant.
      for (const std::string& line : UnreachablePlacements(context, root))
        engine::Log::Write(engine::LogLevel::Warning, level.path + ": " + line);
      if (beforeHooks) beforeHooks();
    });
  } catch (const LevelError& e) {
    throw LevelError(level.path + ": " + e.what());
  }
}
