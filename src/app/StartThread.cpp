/*
 * Starts a thread whose affinity mask leaves out the caller's current processor, keeping the
 * default mask when that cannot be done.
 */
#include "app/StartThread.h"

#include <sched.h>

bool StartThreadBeside(pthread_t& thread, void* (*run)(void*), void* arg, std::size_t stackBytes) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int here = sched_getcpu();
  // The count must exceed one, or clearing this processor would leave an empty mask.
  if (here >= 0 && here < CPU_SETSIZE && sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_ISSET(here, &cpus) &&
      CPU_COUNT(&cpus) > 1) {
    CPU_CLR(here, &cpus);
    pthread_attr_setaffinity_np(&attr, sizeof cpus, &cpus);
  }
  if (stackBytes > 0) pthread_attr_setstacksize(&attr, stackBytes);
  const bool started = pthread_create(&thread, &attr, run, arg) == 0;
  pthread_attr_destroy(&attr);
  return started;
}
