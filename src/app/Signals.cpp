// Quit signals: the handler stores the signal number in a lock-free atomic and does nothing else.
#include "app/Signals.h"

#include <signal.h>

#include <atomic>
#include <string>

#include "engine/log/Log.h"

namespace {

std::atomic<int> gQuitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

constexpr int kQuitSignals[] = {SIGINT, SIGTERM};

extern "C" void OnQuitSignal(int signal) {
  int none = 0;
  gQuitSignal.compare_exchange_strong(none, signal);  // the first one is the reason
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Restart interrupted system calls: a save in progress must not see EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void Signals::InstallQuitHandlers() {
  for (int signal : kQuitSignals) SetHandler(signal, OnQuitSignal);
}

void Signals::RestoreDefaults() {
  for (int signal : kQuitSignals) SetHandler(signal, SIG_DFL);
  gQuitSignal.store(0);
}

bool Signals::QuitRequested() { return gQuitSignal.load(std::memory_order_relaxed) != 0; }

int Signals::QuitSignal() { return gQuitSignal.load(); }

bool Signals::ReportQuit() {
  int signal = QuitSignal();
  if (signal == 0) return false;
  engine::Log::Info(std::string("Quit on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ": saving");
  return true;
}
