/*
 * Holds one shared set of frame-time values and answers date-time queries from a replaceable
 * clock. BeginFrame turns each raw frame delta into the scaled and unscaled values that the
 * getters read back until the next frame. Between EnterPhysicsStep and LeavePhysicsStep, DeltaTime
 * gives the fixed step instead, so the two calls must be paired.
 */
#include "engine/time/Time.h"

#include <chrono>
#include <ctime>

namespace engine {
namespace {

struct TimeState {
  float delta = 0.0f;
  float unscaledDelta = 0.0f;
  double gameTime = 0.0;
  double unscaledTime = 0.0;
  std::int64_t frame = 0;
  float scale = 1.0f;
  bool inPhysics = false;
  int targetFrameRate = -1;
  int vsync = 1;
  const Clock* clock = nullptr;
};

TimeState& S() {
  static TimeState state;
  return state;
}

const Clock& CurrentClock() {
  static const SystemClock system;
  return S().clock ? *S().clock : system;
}

}  // namespace

Ticks SystemClock::UtcNow() const {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  // Nanoseconds divided by 100 give ticks: one second is 1,000,000,000 / 100 = 10,000,000.
  return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

Ticks SystemClock::LocalNow() const {
  Ticks utc = UtcNow();
  std::time_t seconds = static_cast<std::time_t>((utc - kUnixEpochTicks) / kTicksPerSecond);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff is in seconds east of UTC, daylight saving included: two hours ahead adds 7200 *
  // 10,000,000 ticks.
  return utc + static_cast<Ticks>(local.tm_gmtoff) * kTicksPerSecond;
}

float Time::DeltaTime() { return S().inPhysics ? kFixedStep : S().delta; }
float Time::UnscaledDeltaTime() { return S().unscaledDelta; }
double Time::GameTime() { return S().gameTime; }
double Time::UnscaledTime() { return S().unscaledTime; }
std::int64_t Time::FrameCount() { return S().frame; }
float Time::TimeScale() { return S().scale; }
void Time::SetTimeScale(float scale) { S().scale = scale < 0.0f ? 0.0f : scale; }
void Time::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }
int Time::TargetFrameRate() { return S().targetFrameRate; }
void Time::SetVSyncCount(int count) { S().vsync = count; }
int Time::VSyncCount() { return S().vsync; }
Ticks Time::UtcNowTicks() { return CurrentClock().UtcNow(); }
Ticks Time::LocalNowTicks() { return CurrentClock().LocalNow(); }
void Time::SetClock(const Clock* clock) { S().clock = clock; }

void Time::Reset() {
  // Saved across the reset so an injected clock stays in place.
  const Clock* clock = S().clock;
  S() = TimeState{};
  S().clock = clock;
}

void Time::BeginFrame(float unscaledDelta) {
  TimeState& s = S();
  s.unscaledDelta = unscaledDelta;
  // The scale is read once per frame, so a later SetTimeScale shows in DeltaTime only from the
  // next frame.
  s.delta = unscaledDelta * s.scale;
  s.unscaledTime += unscaledDelta;
  s.gameTime += s.delta;
  ++s.frame;
}

void Time::EnterPhysicsStep() { S().inPhysics = true; }
void Time::LeavePhysicsStep() { S().inPhysics = false; }

}  // namespace engine
