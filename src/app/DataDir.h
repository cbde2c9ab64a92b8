// The data directory: made owner-only when the game makes it, and held by one program at a time.
#pragma once

#include <string>

/// Makes `dir` (and missing parents) with mode 0700; an existing folder keeps its mode. False
/// with a one-line `error` when it cannot be made or is not a folder. `warning` is set when an
/// existing folder is readable by others.
bool PrepareDataDir(const std::string& dir, std::string& error, std::string& warning);

/// An advisory lock on DIR/hexplanet.lock, held from Acquire until destruction (or exit). The
/// file holds the holder's process id, so a second program can say who has the folder.
class DataDirLock {
 public:
  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  /// Takes the lock on the existing folder `dir`, waiting up to `waitSeconds` for another holder
  /// to let go. False with one line in `error` otherwise: "DIR is in use by another hexplanet
  /// (pid N)" when it is held, or why the lock file cannot be used.
  bool Acquire(const std::string& dir, double waitSeconds, std::string& error);
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
