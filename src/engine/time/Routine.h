// Routines: C++20 coroutines owned by a component, resumed by the scene after every frame's
// per-frame hooks. `co_await Wait(s)`, `co_await NextFrame()`, `co_await Until(pred)`, or
// `co_await OtherRoutine()` to run another routine to its end.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;
struct RoutineState;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;            // the scheduler entry of the outermost routine
    std::coroutine_handle<> parent;           // the routine awaiting this one, if nested
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    // Frames come from a pool of like-sized blocks: the frames a scene resumes every frame sit
    // together instead of scattered over the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it inside the awaiting one until it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
  void await_resume();

 private:
  Handle handle_;
};

/// What a suspended routine waits for.
enum class RoutineWaitKind : std::uint8_t { Seconds, UnscaledSeconds, NextFrame, Until };

/// One running routine in the scheduler. What the scheduler reads every frame comes first.
struct RoutineState {
  std::coroutine_handle<> leaf;  // innermost routine currently suspended
  double wakeTime = 0.0;
  std::int64_t registeredFrame = 0;
  RoutineWaitKind wait = RoutineWaitKind::NextFrame;
  bool running = false;
  bool done = false;
  bool stopRequested = false;
  Routine::Handle root;
  Component* owner = nullptr;
  std::weak_ptr<char> ownerToken;
  std::function<bool()> until;
  ~RoutineState();
};

/// Stops a routine from outside; empty once the routine has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
  bool IsRunning() const;
  const std::weak_ptr<RoutineState>& State() const { return state_; }

 private:
  std::weak_ptr<RoutineState> state_;
};

namespace detail {
template <class P>
RoutineState* StateOf(std::coroutine_handle<P> h) { return h.promise().state; }
void Suspend(RoutineState* state, RoutineWaitKind kind, double wakeTime);
}  // namespace detail

/// Resumes in the first frame whose game time has reached now + seconds (never the same frame).
struct Wait {
  double seconds;
  explicit Wait(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

/// As Wait, on the unscaled clock.
struct WaitUnscaled {
  double seconds;
  explicit WaitUnscaled(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

/// Resumes in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

/// Resumes in the first later frame in which the condition holds.
struct Until {
  std::function<bool()> condition;
  explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

/// Runs the routines of one scene.
class RoutineScheduler {
 public:
  ~RoutineScheduler();
  /// Runs `routine` at once up to its first wait; returns its handle.
  RoutineHandle Start(Component* owner, Routine routine, std::weak_ptr<char> ownerToken);
  void Stop(const RoutineHandle& handle);
  /// Resumes every routine that is due this frame (routines started meanwhile wait their turn).
  void ResumeDue();
  std::size_t Count() const { return states_.size(); }
  void StopAll();

 private:
  void Resume(RoutineState& state);
  void Finish(RoutineState& state);
  void DropDone();
  std::vector<std::shared_ptr<RoutineState>> states_;
  RoutineState* current_ = nullptr;  // the state the walk is at
  bool walking_ = false;
  bool finishedInWalk_ = false;  // a routine other than the one resumed ended during the walk
};

}  // namespace engine
