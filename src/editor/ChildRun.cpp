/*
 * Runs a program as a child process and collects its output without ever waiting for it while it
 * is alive. Start wires the child's standard output and error to two pipes and switches the
 * parent's ends to non-blocking. Poll is meant to be called repeatedly: it drains both pipes
 * through Drain, which cuts the bytes into lines, and then asks whether the child has ended. Stop
 * ends and reaps a live child and releases both pipes; Start and the destructor go through it, so
 * one object holds at most one child.
 */
#include "editor/ChildRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace editor {

std::string SelfProgram() {
  // readlink does not terminate the buffer with a zero, so the string is built from the returned
  // length.
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("hexplanet");
}

ChildRun::~ChildRun() { Stop(); }

bool ChildRun::Start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
  // A child still running from an earlier Start is ended here, and its status and collected output
  // are dropped before the new run.
  Stop();
  status_.reset();
  out_.clear(), err_.clear(), outLine_.clear(), errLine_.clear();
  int outPipe[2], errPipe[2];
  // O_CLOEXEC keeps the original pipe ends out of the child. The copies that dup2 makes as 1 and 2
  // do not carry the flag, so they are what survives the exec.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    error = std::string("cannot start a run: ") + std::strerror(errno);
    return false;
  }
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    error = std::string("cannot start a run: ") + std::strerror(errno);
    ::close(outPipe[0]), ::close(outPipe[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  // posix_spawn wants a null-terminated array of mutable char pointers. They point into words, so
  // words must be complete before the pointers are taken and must outlive the call.
  std::vector<char*> argv;
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]), ::close(errPipe[1]);
  if (rc != 0) {
    pid_ = -1;
    ::close(outPipe[0]), ::close(errPipe[0]);
    error = "cannot start " + program + ": " + std::strerror(rc);
    return false;
  }
  // Only the read ends are kept. The parent's write ends had to be closed, or read would never
  // report the end of the stream.
  outFd_ = outPipe[0], errFd_ = errPipe[0];
  ::fcntl(outFd_, F_SETFL, O_NONBLOCK);
  ::fcntl(errFd_, F_SETFL, O_NONBLOCK);
  return true;
}

void ChildRun::Drain(int& fd, std::string& whole, std::string& partial, std::vector<std::string>& lines) {
  if (fd < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      whole.append(buffer, static_cast<std::size_t>(n));
      partial.append(buffer, static_cast<std::size_t>(n));
      // A chunk can stop in the middle of a line: "ab\ncd" delivers "ab" and leaves "cd" in
      // partial until its newline, or the end of the stream, arrives.
      for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
        lines.push_back(partial.substr(0, end));
        partial.erase(0, end + 1);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {  // the child closed it
      // Last output without a final newline still counts as a line.
      if (!partial.empty()) lines.push_back(partial);
      partial.clear();
      ::close(fd);
      fd = -1;
    }
    // Reached at the end of the stream and also when the pipe is merely empty for now; in the
    // second case fd stays open for the next Poll.
    return;
  }
}

std::vector<std::string> ChildRun::Poll() {
  std::vector<std::string> lines;
  Drain(outFd_, out_, outLine_, lines);
  Drain(errFd_, err_, errLine_, lines);
  // A long run writes much to standard error; only the lines matter, not all of it.
  if (err_.size() > (1u << 20)) err_.erase(0, err_.size() - (1u << 16));
  if (pid_ > 0 && !status_) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so the status is set just once,
    // when the child is reaped.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      // The child may have written between the first drain and its exit, so both pipes are read
      // once more.
      Drain(outFd_, out_, outLine_, lines);
      Drain(errFd_, err_, errLine_, lines);
    }
  }
  return lines;
}

void ChildRun::Stop() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    // This wait blocks until the child is gone, however long it takes to react to SIGTERM; a
    // signal that interrupts the wait merely restarts it.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
  outFd_ = errFd_ = -1;
  pid_ = -1;
}

}  // namespace editor
