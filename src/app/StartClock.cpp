/*
 * Estimates process age by adding the CPU time used before main to the wall time since MarkMain.
 */
#include "app/StartClock.h"

#include <time.h>

namespace startclock {
namespace {

bool marked = false;
double mainWallMs = 0.0;
double beforeMainMs = 0.0;

double Ms(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

}  // namespace

void MarkMain() {
  mainWallMs = Ms(CLOCK_MONOTONIC);
  beforeMainMs = Ms(CLOCK_PROCESS_CPUTIME_ID);
  marked = true;
}

std::optional<double> SinceProcessStartMs() {
  if (!marked) return std::nullopt;
  // With 12 ms used before main and 30 ms since, this gives 42.
  return Ms(CLOCK_MONOTONIC) - mainWallMs + beforeMainMs;
}

std::optional<double> BeforeMainMs() {
  if (!marked) return std::nullopt;
  return beforeMainMs;
}

}  // namespace startclock
