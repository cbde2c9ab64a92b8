// How long ago the process began, for the start-up figure of a run. The time before main (exec,
// loading and relocating libraries, static initialisers) is the CPU time the process had used by
// then: nothing before main waits, so it is all spent on the CPU.
#pragma once

#include <optional>

namespace startclock {

/// Called first thing in main.
void MarkMain();

/// Milliseconds since the process began; empty when MarkMain was never called (tests in process).
std::optional<double> SinceProcessStartMs();

/// Milliseconds the process had run before main; empty when MarkMain was never called.
std::optional<double> BeforeMainMs();

}  // namespace startclock
