#include "app/StoreOpening.h"

#include <utility>

#include "app/StartThread.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"

StoreOpening::StoreOpening() {
  // No thread: Take opens the store itself.
  started_ = StartThreadBeside(thread_, &StoreOpening::Run, this, kStackBytes);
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
