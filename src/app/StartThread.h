// Threads the start runs beside the main thread (the physics module's load, the store's open).
#pragma once

#include <pthread.h>

#include <cstddef>

/// Starts `run(arg)` on a thread kept off the caller's current processor when there is another to
/// be had: left alone, the system puts a new thread on its maker's processor and the two take turns
/// there for the few milliseconds the thread lives, which then overlap nothing. `stackBytes` 0
/// keeps the default stack. False when no thread could be started.
bool StartThreadBeside(pthread_t& thread, void* (*run)(void*), void* arg, std::size_t stackBytes = 0);
