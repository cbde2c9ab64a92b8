// CPU time of the whole process, for the drawing benchmarks.
#pragma once

#include <sys/resource.h>

/// CPU seconds the whole process has used, every thread of the software renderer included: on a
/// machine shared with other work this moves far less than the wall clock.
inline double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}
