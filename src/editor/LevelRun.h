// The editor's Play and Check: the level being edited, written to a fresh folder, run by this
// program in a child process with a fresh data directory; Check has the built-in player play it
// headless and reads its progress and its summary.
#pragma once

#include <optional>
#include <string>

#include "editor/ChildRun.h"

namespace editor {

class LevelRun {
 public:
  /// Game time a check plays at most.
  static constexpr const char* kCheckSeconds = "3600";

  LevelRun() = default;
  ~LevelRun();
  LevelRun(const LevelRun&) = delete;
  LevelRun& operator=(const LevelRun&) = delete;

  /// Writes `levelText` as `fileName` in a fresh folder and starts the run; false with a reason.
  bool Start(const std::string& program, const std::string& levelText, const std::string& fileName, bool check,
             std::string& error);
  /// Reads the child's output; true while it runs. Call once a frame.
  bool Poll();
  bool Running() const { return !folder_.empty(); }
  bool IsCheck() const { return check_; }
  /// 0..1: the share of hidden tiles the built-in player has opened.
  float Progress() const { return progress_; }
  /// One line for the panel.
  const std::string& Status() const { return status_; }
  /// Once a check ended with a summary: whether it won, and when.
  std::optional<bool> Won() const { return won_; }
  double GameSeconds() const { return gameSeconds_; }
  /// Ends a running child and forgets its folder.
  void Stop();

 private:
  void Finish(int status);

  ChildRun child_;
  std::string folder_;
  bool check_ = false;
  float progress_ = 0.0f;
  std::string status_;
  std::optional<bool> won_;
  double gameSeconds_ = 0.0;
};

}  // namespace editor
