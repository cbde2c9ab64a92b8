// Runs the game binary in a child process and collects its exit status and output (tests only).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs HEXPLANET_BINARY with `args` (no shell involved); `env` entries are NAME=VALUE additions.
/// With `unprivileged`, a root caller runs it without the capabilities that override file modes,
/// so the modes bind it as they bind any user (status 126 when they cannot be given up).
ProgramResult RunHexplanet(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                           bool unprivileged = false);
/// The same for another copy of the program.
ProgramResult RunProgramAt(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {}, bool unprivileged = false);

/// The game binary started in a child process, for tests that act on it while it runs (signals).
class RunningProgram {
 public:
  /// Starts HEXPLANET_BINARY with `args` and the file-creation mask `umask` for the child.
  explicit RunningProgram(const std::vector<std::string>& args, mode_t umask = 022);
  /// Kills a child that was not waited for.
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t Pid() const { return pid_; }
  void Signal(int signal) const;
  /// Sends `signal` again and again, `gapMicroseconds` apart, until the child ends; returns how
  /// many were sent.
  int SignalUntilExit(int signal, int gapMicroseconds) const;
  /// Waits until `path` exists or the child ended; false when the child ended or `seconds` passed.
  bool WaitForFile(const std::string& path, double seconds) const;
  /// Waits for the child's end and collects its status and output.
  ProgramResult Wait();

 private:
  std::string outPath_, errPath_, captureDir_;
  pid_t pid_ = -1;
};

/// A fresh empty directory under the system's temp folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
/// The libraries a run's loader reports loading (its stderr under LD_DEBUG=libs), one name per line.
std::string LoadedLibraries(const std::string& err);
void WriteFile(const std::string& path, const std::string& text);
