/*
 * Plays a level text in a child process and boils the child's output down to one status line, a
 * progress share and a result. Start writes the level into a new temporary folder and launches the
 * program on it; Poll reads the output until the child has a status, which it hands to Finish. A
 * set folder_ is what counts as running, so each way out of a run clears it together with the
 * folder on disk.
 */
#include "editor/LevelRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/EditorSession.h"

namespace editor {

LevelRun::~LevelRun() { Stop(); }

bool LevelRun::Start(const std::string& program, const std::string& levelText, const std::string& fileName,
                     bool check, std::string& error) {
  Stop();
  // mkdtemp overwrites the X's with the name it made, so this has to be a writable array.
  char folder[] = "/tmp/hexplanet-editor-XXXXXX";
  if (!::mkdtemp(folder)) {
    error = "cannot make a folder for the run";
    return false;
  }
  folder_ = folder;
  const std::string file = folder_ + "/" + fileName;
  std::vector<std::string> args = {"--level", file, "--data-dir", folder_ + "/data"};
  if (check)
    for (const char* a : {"--headless", "--autoplay", "--seconds", kCheckSeconds, "--log-level", "error"})
      args.push_back(a);
  // The child is not started when the file could not be written. Either failure removes the
  // folder, so Running() stays false.
  if (!WriteWhole(file, levelText, error) || !child_.Start(program, args, error)) {
    std::filesystem::remove_all(folder_);
    folder_.clear();
    return false;
  }
  check_ = check;
  progress_ = 0.0f;
  won_.reset();
  gameSeconds_ = 0.0;
  status_ = check ? "Checking: the built-in player plays..." : "Playing in its own window...";
  return true;
}

bool LevelRun::Poll() {
  if (folder_.empty()) return false;
  for (const std::string& line : child_.Poll()) {
    // "autoplay: opened Tile_9 (7 of 15) at 102.5 s"
    int done = 0, of = 0;
    const std::size_t open = line.find(" (");
    if (line.rfind("autoplay: opened", 0) == 0 && open != std::string::npos &&
        std::sscanf(line.c_str() + open, " (%d of %d)", &done, &of) == 2 && of > 0) {
      // "(7 of 15)" gives 7 / 15, about 0.47; the test for of > 0 above keeps the division
      // defined.
      progress_ = static_cast<float>(done) / static_cast<float>(of);
      status_ = "Checking: " + line.substr(10);
    } else if (line.rfind("hexplanet: ", 0) == 0) {
      status_ = line;  // the game's own refusal, one line
    }
  }
  // The lines are read before the status, so a last "hexplanet: " line is already in status_ when
  // Finish decides whether to keep it.
  if (const auto status = child_.Status()) Finish(*status);
  return !folder_.empty();
}

void LevelRun::Finish(int status) {
  if (check_) {
    const std::string& out = child_.Out();
    const std::size_t brace = out.rfind("{\"level\"");
    // With exceptions turned off, broken JSON parses to a discarded value, which fails is_object()
    // just as a missing summary does.
    const nlohmann::json summary =
        brace == std::string::npos ? nlohmann::json() : nlohmann::json::parse(out.substr(brace), nullptr, false);
    if (summary.is_object()) {
      won_ = summary.value("won", false);
      gameSeconds_ = summary.value("game_seconds", 0.0);
      char text[200];
      if (*won_) {
        std::snprintf(text, sizeof text, "Winnable: the built-in player won after %.1f s of game time", gameSeconds_);
        progress_ = 1.0f;
      } else {
        std::snprintf(text, sizeof text,
                      "Not won: the built-in player opened %d tiles in %.0f s of game time and did not win",
                      summary.value("tiles_opened", 0), gameSeconds_);
      }
      status_ = text;
    } else if (status_.rfind("hexplanet: ", 0) != 0) {
      status_ = "The check stopped (status " + std::to_string(status) + ")";
    }
  } else if (status == 0) {
    status_ = "Back from playing";
  } else if (status_.rfind("hexplanet: ", 0) != 0) {  // else the game's own line says why
    status_ = "The game stopped with status " + std::to_string(status);
  }
  std::filesystem::remove_all(folder_);
  folder_.clear();
}

void LevelRun::Stop() {
  // The child goes first, so the folder is not removed under a program still using it.
  child_.Stop();
  if (!folder_.empty()) {
    std::filesystem::remove_all(folder_);
    folder_.clear();
    status_ = "Stopped";
  }
}

}  // namespace editor
