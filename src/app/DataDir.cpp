#include "app/DataDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

namespace {

std::string ErrnoText() { return std::strerror(errno); }

bool MakeFolders(const std::filesystem::path& dir, std::string& error) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    error = "cannot create data directory " + dir.string() + ": not a directory";
    return false;
  }
  if (errno != ENOENT) {
    error = "cannot use data directory " + dir.string() + ": " + ErrnoText();
    return false;
  }
  const std::filesystem::path parent = dir.parent_path();
  if (!parent.empty() && parent != dir && !MakeFolders(parent, error)) return false;
  // A second program making it at the same moment is no failure.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create data directory " + dir.string() + ": " + ErrnoText();
    return false;
  }
  return true;
}

// The process id written in the lock file; a holder that just took the lock may not have
// written it yet, so this waits a little for it.
std::string HolderPid(int fd) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    char buffer[32] = {};
    ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string text = got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "unknown";
}

}  // namespace

bool PrepareDataDir(const std::string& dir, std::string& error, std::string& warning) {
  struct stat st;
  const bool existed = ::stat(dir.c_str(), &st) == 0;
  if (!MakeFolders(dir, error)) return false;
  // A folder someone set up keeps its mode (a shared folder keeps its sticky bit, a read-only
  // one stays read-only); the game only says when others can read what it keeps there.
  if (existed && (st.st_mode & S_IROTH)) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    warning = "data directory " + dir + " can be read by other users (mode " + mode + ")";
  }
  return true;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool DataDirLock::Acquire(const std::string& dir, double waitSeconds, std::string& error) {
  const std::string path = (std::filesystem::path(dir) / "hexplanet.lock").string();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  // A lock works on a file opened for reading too (a read-only folder cannot hold a game, but the
  // store says so more clearly).
  if (fd < 0 && (errno == EACCES || errno == EROFS))
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ELOOP) error = "cannot lock " + path + ": it is a symbolic link";
    else if (errno == EACCES || errno == EROFS) error = "cannot lock " + path + ": the folder " + dir + " is read-only";
    else error = "cannot lock " + path + ": " + ErrnoText();
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "cannot lock " + path + ": it is not a regular file";
    return false;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds > 0 ? waitSeconds : 0);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      error = "cannot lock " + path + ": " + ErrnoText();
      ::close(fd);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error = dir + " is in use by another hexplanet (pid " + HolderPid(fd) + ")";
      ::close(fd);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Should this fail, the lock still holds; a second program then names the holder "unknown".
  // Written over the last holder's line and then cut to length: emptying the file first would
  // free its block and take a new one, a cost of every start.
  if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR &&
      ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size()))
    (void)!::ftruncate(fd, static_cast<off_t>(pid.size()));
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return true;
}
