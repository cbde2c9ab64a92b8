// Game clocks: frame time, the fixed physics step, seconds since start, and date-time in ticks.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

/// Ticks of 100 ns since 0001-01-01 00:00.
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 10000000;
/// Ticks from 0001-01-01 to 1970-01-01.
inline constexpr Ticks kUnixEpochTicks = 621355968000000000LL;

/// The source of wall-clock date-time; tests inject their own.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Ticks UtcNow() const = 0;
  virtual Ticks LocalNow() const = 0;
};

/// The system's clock and time zone.
class SystemClock : public Clock {
 public:
  Ticks UtcNow() const override;
  Ticks LocalNow() const override;
};

/// A clock that only moves when told (tests).
class ManualClock : public Clock {
 public:
  explicit ManualClock(Ticks utc, Ticks localOffset = 0) : utc_(utc), offset_(localOffset) {}
  Ticks UtcNow() const override { return utc_; }
  Ticks LocalNow() const override { return utc_ + offset_; }
  void Set(Ticks utc) { utc_ = utc; }
  void AdvanceSeconds(double seconds) { utc_ += static_cast<Ticks>(seconds * kTicksPerSecond); }

 private:
  Ticks utc_;
  Ticks offset_;
};

class Time {
 public:
  /// Scaled time of this frame; inside a physics step, the fixed step.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime() { return kFixedStep; }
  /// Scaled game seconds since the scene began (at the start of this frame).
  static double GameTime();
  /// Unscaled seconds since start.
  static double UnscaledTime();
  static std::int64_t FrameCount();
  static float TimeScale();
  static void SetTimeScale(float scale);

  /// Frame pacing requests (the window loop honours them; headless runs ignore them).
  static void SetTargetFrameRate(int fps);
  static int TargetFrameRate();
  static void SetVSyncCount(int count);
  static int VSyncCount();

  static Ticks UtcNowTicks();
  static Ticks LocalNowTicks();
  /// Replaces the date-time source; nullptr restores the system clock. Not owned.
  static void SetClock(const Clock* clock);

  static constexpr float kFixedStep = 0.02f;

  // Driven by the scene's frame loop.
  static void Reset();
  static void BeginFrame(float unscaledDelta);
  static void EnterPhysicsStep();
  static void LeavePhysicsStep();
};

}  // namespace engine
