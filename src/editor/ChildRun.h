// Another run of this program in a child process (the editor's Play and Check), watched without
// blocking: its output lines arrive while the editor keeps drawing.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace editor {

class ChildRun {
 public:
  ChildRun() = default;
  ~ChildRun();
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  /// Starts `program` with `args` (no shell); false with a reason.
  bool Start(const std::string& program, const std::vector<std::string>& args, std::string& error);
  bool Running() const { return pid_ > 0 && !status_; }
  /// Reads what arrived and notices the end; returns the complete lines read now (both streams).
  std::vector<std::string> Poll();
  /// The exit status once it ended (128 + N for a signal).
  std::optional<int> Status() const { return status_; }
  /// Everything the child wrote on standard output so far.
  const std::string& Out() const { return out_; }
  /// Ends a running child (SIGTERM, then waits).
  void Stop();

 private:
  void Drain(int& fd, std::string& whole, std::string& partial, std::vector<std::string>& lines);

  pid_t pid_ = -1;
  int outFd_ = -1, errFd_ = -1;
  std::string out_, outLine_, errLine_, err_;
  std::optional<int> status_;
};

/// This program's own file (for starting it again).
std::string SelfProgram();

}  // namespace editor
