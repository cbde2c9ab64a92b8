/*
 * Starts programs in child processes for the tests and hands back their exit status and output.
 * RunProgramAt blocks until the program ends, while RunningProgram leaves it running so that a
 * test can signal it or wait for a file before Wait collects the result. Both send the child's
 * output to files in a temporary folder and read them after the exit, so a long output cannot
 * block the child as a full pipe would. TempDir and the file helpers serve these runs and the
 * tests themselves.
 */
#include "support/RunProgram.h"

#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// Root keeps its identity but loses the capabilities that let it ignore file modes, so the
// modes bind it the way they bind a normal user, and the binary stays reachable wherever the
// tree is (a "nobody" child could not enter a 0700 clone). Dropped from the bounding set, they
// stay lost across exec.
bool DropFileModeOverrides() {
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
    if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
  return true;
}

}  // namespace

ProgramResult RunHexplanet(const std::vector<std::string>& args, const std::vector<std::string>& env,
                           bool unprivileged) {
  return RunProgramAt(HEXPLANET_BINARY, args, env, unprivileged);
}

// The status follows the shell's convention: the exit code, or 128 plus the signal number, so a
// child ended by SIGKILL (9) gives 137. The child itself exits with 127 when its output cannot be
// redirected or the program cannot be started, and with 126 when the capabilities cannot be
// dropped.
ProgramResult RunProgramAt(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, bool unprivileged) {
  TempDir capture;
  const std::string outPath = capture.File("out"), errPath = capture.File("err");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    FILE* out = std::freopen(outPath.c_str(), "w", stdout);
    FILE* err = std::freopen(errPath.c_str(), "w", stderr);
    if (!out || !err) std::_Exit(127);
    // putenv keeps the pointer and does not copy, so each "NAME=value" string has to live until
    // execv; `env` does, in the child's copy of memory.
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    if (unprivileged && ::geteuid() == 0 && !DropFileModeOverrides()) std::_Exit(126);
    std::vector<char*> argv;
    std::string binary = program;
    argv.push_back(binary.data());
    // execv wants writable char pointers, so the arguments are copied; the copy is not resized
    // once pointers into it are taken.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    // _Exit skips the exit handlers and the flushing of buffers that the child inherited from the
    // test process.
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProgramResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

// The mask is set in the child alone, between fork and exec, so the test process keeps its own.
RunningProgram::RunningProgram(const std::vector<std::string>& args, mode_t mask) {
  std::string pattern = (std::filesystem::temp_directory_path() / "hexplanet-run-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has replaced the X's in `pattern` by now, so this is the real folder name.
  captureDir_ = pattern;
  outPath_ = captureDir_ + "/out";
  errPath_ = captureDir_ + "/err";
  std::vector<std::string> copy = args;
  std::string binary = HEXPLANET_BINARY;
  std::vector<char*> argv{binary.data()};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    FILE* out = std::freopen(outPath_.c_str(), "w", stdout);
    FILE* err = std::freopen(errPath_.c_str(), "w", stderr);
    if (!out || !err) std::_Exit(127);
    ::umask(mask);
    ::execv(binary.c_str(), argv.data());
    std::_Exit(127);
  }
}

RunningProgram::~RunningProgram() {
  // Still positive only if Wait was not called: a test that leaves early does not leave its game
  // running.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(captureDir_, ec);
}

void RunningProgram::Signal(int signal) const {
  // The guard matters after Wait has set pid_ to -1: kill(-1, ...) would signal every process the
  // user may signal.
  if (pid_ > 0) ::kill(pid_, signal);
}

// Returns how many signals were sent before the program was seen to have ended, 0 if it already
// had. WNOWAIT leaves the ended child unreaped, so its pid cannot be reused under the loop and
// Wait can still fetch its status. Call it before Wait.
int RunningProgram::SignalUntilExit(int signal, int gapMicroseconds) const {
  int sent = 0;
  for (;;) {
    // Zeroed on each pass because with WNOHANG waitid also succeeds when nothing has ended; si_pid
    // is then 0, which is how the two are told apart.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
      return sent;
    ::kill(pid_, signal);
    ++sent;
    std::this_thread::sleep_for(std::chrono::microseconds(gapMicroseconds));
  }
}

// False means that the time ran out or the program ended first. Given a name that never appears,
// it serves as a wait for the exit with a time limit.
bool RunningProgram::WaitForFile(const std::string& path, double seconds) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(path)) return true;
    siginfo_t info{};
    // A zombie still answers kill(); ask whether it has ended without reaping it.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Blocks without a limit. Forgetting the pid after reaping keeps the destructor and Signal away
// from a number the system may give to another process.
ProgramResult RunningProgram::Wait() {
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  ProgramResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(outPath_);
  result.err = ReadFile(errPath_);
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hexplanet-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken write access from the folder, and then its entries could not be removed.
  // The error_code forms keep a failure from throwing out of the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

// A file that is missing or cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Picks the library names out of the dynamic loader's debug output, one per line in the order met:
// "12: calling init: /lib/libm.so.6" adds "/lib/libm.so.6". Lines without the marker are dropped
// and repeats are kept.
std::string LoadedLibraries(const std::string& err) {
  std::istringstream lines(err);
  std::string line, names;
  const std::string marker = "calling init: ";
  while (std::getline(lines, line))
    if (auto at = line.find(marker); at != std::string::npos) names += line.substr(at + marker.size()) + "\n";
  return names;
}
