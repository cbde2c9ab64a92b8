// "New planet" on the ending screen.
#include "app/NewPlanet.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/storage/SettingsStore.h"

extern char** environ;

std::uint32_t TakeNextPlanetSeed() {
  engine::SettingsStore& store = engine::Prefs();
  // A stored zero or negative number is raised to 1, so the seed always fits the unsigned result.
  const int next = std::max(1, store.GetInt(kNextPlanetSeedKey, 1));
  // Stored before the planet is made, so a failed attempt uses its seed up too. A stored 7 returns
  // 7 and leaves 8; the largest int starts over at 1, since adding to it would overflow.
  store.SetInt(kNextPlanetSeedKey, next == INT32_MAX ? 1 : next + 1);
  return static_cast<std::uint32_t>(next);
}

std::string PlanetFilePath(const std::string& dataDir, std::uint32_t seed) {
  return dataDir + "/planets/planet-" + std::to_string(seed) + ".json";
}

std::string OwnProgramPath() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("hexplanet") : self.string();
}

std::optional<std::string> MakePlanetFile(const std::string& program, const std::string& dataDir, std::uint32_t seed,
                                          std::string& error) {
  const std::string path = PlanetFilePath(dataDir, seed);
  std::error_code ec;
  // Made once: the same seed makes the same planet, and its save refers to its tiles.
  if (std::filesystem::is_regular_file(path, ec)) return path;
  std::filesystem::create_directories(dataDir + "/planets", ec);
  if (ec) {
    error = "cannot make " + dataDir + "/planets: " + ec.message();
    return std::nullopt;
  }
  std::vector<std::string> args{program, "generate", "--seed", std::to_string(seed), "--out", path};
  // These pointers lead into the strings of args, which must stay alive and unchanged until the
  // spawn. The list has to end in a null pointer.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns the error number itself, so the message is built from that and not from
  // errno.
  if (const int failed = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)) {
    error = "cannot run " + program + ": " + std::strerror(failed);
    return std::nullopt;
  }
  int status = 0;
  // Blocks until the child ends. A signal can interrupt the wait, which is then simply taken up
  // again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A clean exit alone is not enough: the file must also be there before its path is handed out.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::is_regular_file(path, ec)) {
    error = "no planet could be made from seed " + std::to_string(seed);
    return std::nullopt;
  }
  return path;
}
