// The game's settings store, opened on a thread of its own while the main thread reads and builds
// the level: setting SQLite up and reading the file's schema and entries cost as much as a third
// of the level build, and neither needs the other.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

namespace engine {
class SqliteSettingsStore;
}

class StoreOpening {
 public:
  /// Entries read into memory at the open when they come to no more than this.
  static constexpr std::size_t kReadAheadBytes = 256 * 1024;

  /// Starts the thread, which sets SQLite up and then waits for Begin: a new thread may take a
  /// while to get a processor, so it is asked for early.
  StoreOpening();
  /// Waits for the thread; a store never taken is closed.
  ~StoreOpening();
  StoreOpening(const StoreOpening&) = delete;
  StoreOpening& operator=(const StoreOpening&) = delete;

  /// Opens the store at `path` as SqliteSettingsStore::OpenFileMadeOnFirstWrite does (call it
  /// once the data folder is locked), its writes waiting `writeWaitMs` for another program's lock.
  /// Nothing but the store's own files is touched, and nothing is logged, until Take.
  void Begin(std::string path, int writeWaitMs);
  /// Hands over the store; throws the StoreError the open failed with. When the thread has not
  /// begun the open yet, this opens it itself rather than wait. Main thread only; once.
  std::unique_ptr<engine::SqliteSettingsStore> Take();

 private:
  enum class State { Idle, Begun, Opening, Done, TakenOver, Quit };
  static constexpr std::size_t kStackBytes = 1 << 20;
  static void* Run(void* self);
  /// The thread: SQLite set up, then the open once asked for (unless Take got to it first).
  void Work();
  /// The open itself, on whichever thread runs it; the result goes to store_ or error_.
  void Open();

  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::Idle;
  std::string path_;
  int writeWaitMs_ = 0;
  std::unique_ptr<engine::SqliteSettingsStore> store_;
  std::exception_ptr error_;
  pthread_t thread_{};
  bool started_ = false;
};
