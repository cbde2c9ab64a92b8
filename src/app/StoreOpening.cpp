#include "app/StoreOpening.h"

#include <pthread.h>
#include <sched.h>

#include <utility>

#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"

StoreOpening::StoreOpening() {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return;  // no thread: Take opens the store itself
  // A new thread is put on its maker's processor and would take turns with the level build
  // there; any other processor is better.
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int here = sched_getcpu();
  if (here >= 0 && here < CPU_SETSIZE && sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_ISSET(here, &cpus) &&
      CPU_COUNT(&cpus) > 1) {
    CPU_CLR(here, &cpus);
    pthread_attr_setaffinity_np(&attr, sizeof cpus, &cpus);
  }
  pthread_attr_setstacksize(&attr, kStackBytes);
  started_ = pthread_create(&thread_, &attr, &StoreOpening::Run, this) == 0;
  pthread_attr_destroy(&attr);
}

void* StoreOpening::Run(void* self) {
  static_cast<StoreOpening*>(self)->Work();
  return nullptr;
}

void StoreOpening::Work() {
  engine::SqliteSettingsStore::StartLibrary();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return state_ != State::Idle; });
  if (state_ != State::Begun) return;  // taken over by Take, or no store wanted
  state_ = State::Opening;
  lock.unlock();
  Open();
  lock.lock();
  state_ = State::Done;
  changed_.notify_all();
}

StoreOpening::~StoreOpening() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A store asked for but not yet being opened is not opened just to be closed.
    if (state_ == State::Idle || state_ == State::Begun) state_ = State::Quit;
  }
  changed_.notify_all();
  if (started_) pthread_join(thread_, nullptr);
}

void StoreOpening::Begin(std::string path, int writeWaitMs) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Idle) return;
    path_ = std::move(path);
    writeWaitMs_ = writeWaitMs;
    state_ = State::Begun;
  }
  changed_.notify_all();
}

void StoreOpening::Open() {
  try {
    std::unique_ptr<engine::SqliteSettingsStore> store = engine::SqliteSettingsStore::OpenFileMadeOnFirstWrite(path_);
    store->SetWriteWaitMs(writeWaitMs_);
    store->ReadAhead(kReadAheadBytes);
    store_ = std::move(store);
  } catch (...) {
    error_ = std::current_exception();
  }
}

std::unique_ptr<engine::SqliteSettingsStore> StoreOpening::Take() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (state_ == State::Idle) throw engine::StoreError("cannot open the settings store: it was never asked for");
  if (state_ == State::Begun) {
    // The thread has not got to it yet (or there is none): waiting for it would cost more.
    state_ = State::TakenOver;
    lock.unlock();
    Open();
    lock.lock();
  }
  changed_.wait(lock, [this] { return state_ == State::Done || state_ == State::TakenOver; });
  if (error_) std::rethrow_exception(error_);
  if (!store_) throw engine::StoreError("cannot open settings store " + path_ + ": it was handed over already");
  return std::move(store_);
}
