#include "engine/time/Routine.h"

#include <algorithm>
#include <cassert>

#include "engine/time/BlockPool.h"
#include "engine/time/Time.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    if (p.state) p.state->leaf = p.parent;
    return p.parent;
  }
  if (p.state) p.state->done = true;
  return std::noop_coroutine();
}

void* Routine::promise_type::operator new(std::size_t size) { return detail::PoolAllocate(size); }

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept { detail::PoolFree(frame, size); }

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
  promise_type& child = handle_.promise();
  child.parent = awaiting;
  child.state = awaiting.promise().state;
  if (child.state) child.state->leaf = handle_;
  return handle_;
}

void Routine::await_resume() {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

RoutineState::~RoutineState() {
  if (root) root.destroy();
}

bool RoutineHandle::IsRunning() const {
  auto state = state_.lock();
  return state && !state->done;
}

namespace detail {
void Suspend(RoutineState* state, RoutineWaitKind kind, double wakeTime) {
  if (!state) return;
  state->wait = kind;
  state->wakeTime = wakeTime;
  if (state->until) state->until = nullptr;
  state->registeredFrame = Time::FrameCount();
}
}  // namespace detail

void Wait::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  detail::Suspend(detail::StateOf(h), RoutineWaitKind::Seconds, Time::GameTime() + seconds);
}

void WaitUnscaled::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  detail::Suspend(detail::StateOf(h), RoutineWaitKind::UnscaledSeconds, Time::UnscaledTime() + seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  detail::Suspend(detail::StateOf(h), RoutineWaitKind::NextFrame, 0.0);
}

void Until::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  RoutineState* state = detail::StateOf(h);
  detail::Suspend(state, RoutineWaitKind::Until, 0.0);
  if (state) state->until = condition;
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, std::weak_ptr<char> ownerToken) {
  Routine::Handle root = routine.Release();
  if (!root) return {};
  auto state = std::allocate_shared<RoutineState>(detail::PoolAllocator<RoutineState>{});
  state->root = root;
  state->leaf = root;
  state->owner = owner;
  state->ownerToken = std::move(ownerToken);
  root.promise().state = state.get();
  states_.push_back(state);
  Resume(*state);
  return RoutineHandle(state);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  if (auto state = handle.State().lock()) {
    if (state->running) {
      state->stopRequested = true;
    } else {
      Finish(*state);
    }
  }
}

void RoutineScheduler::Resume(RoutineState& state) {
  state.running = true;
  state.leaf.resume();
  state.running = false;
  std::exception_ptr error = state.root.done() ? state.root.promise().error : nullptr;
  if (state.done || state.stopRequested || state.root.done()) Finish(state);
  if (error) std::rethrow_exception(error);
}

void RoutineScheduler::Finish(RoutineState& state) {
  if (state.done && !state.root) return;  // already finished
  if (walking_ && &state != current_) finishedInWalk_ = true;
  state.done = true;
  if (state.root) {
    state.root.destroy();
    state.root = {};
  }
  state.leaf = {};
}

namespace {
// Frame times are floats (0.02f is a hair under 0.02): without slack a wait of a whole number of
// frames would end one frame late.
constexpr double kWakeSlack = 1e-6;
}  // namespace

void RoutineScheduler::ResumeDue() {
  const std::int64_t frame = Time::FrameCount();
  const double now = Time::GameTime();
  const double unscaledNow = Time::UnscaledTime();
  // Ended routines leave the list in the same pass. Routines started meanwhile are appended past
  // `count` (the list may move; each state stays where it is) and wait for the next frame; a
  // routine that throws leaves the rest of the list as it was.
  struct Compactor {
    std::vector<std::shared_ptr<RoutineState>>& states;
    std::size_t kept = 0;
    std::size_t next = 0;
    void Close() {
      if (kept != next) {
        for (std::size_t i = next; i < states.size(); ++i) states[kept++] = std::move(states[i]);
        states.resize(kept);
      }
      kept = next = states.size();
    }
    ~Compactor() { Close(); }
  } compactor{states_};
  struct Walking {
    RoutineScheduler& scheduler;
    ~Walking() {
      scheduler.walking_ = false;
      scheduler.current_ = nullptr;
    }
  } walking{*this};
  walking_ = true;
  finishedInWalk_ = false;
  const std::size_t count = states_.size();
  // The walk goes through the states in order; the frames they resume (and their owners) are
  // fetched a little ahead.
  constexpr std::size_t kStateAhead = 16, kFrameAhead = 8;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kStateAhead < count) __builtin_prefetch(states_[i + kStateAhead].get());
    if (i + kFrameAhead < count) {
      const RoutineState& ahead = *states_[i + kFrameAhead];
      if (void* frame = ahead.leaf.address()) __builtin_prefetch(frame);
      // Routines mostly work on their owner's own members, past the base's first cache line.
      __builtin_prefetch(reinterpret_cast<const char*>(ahead.owner) + 64);
    }
    RoutineState* state = states_[i].get();
    current_ = state;
    if (!state->done) {
      // Owners stop their routines when they are finished (and refuse new ones after), so the
      // owner is alive here; reading its life token for every routine every frame would cost a
      // cache miss each.
      assert(!state->ownerToken.expired());
      if (frame > state->registeredFrame) {
        bool due = false;
        switch (state->wait) {
          case RoutineWaitKind::Seconds: due = now + kWakeSlack >= state->wakeTime; break;
          case RoutineWaitKind::UnscaledSeconds: due = unscaledNow + kWakeSlack >= state->wakeTime; break;
          case RoutineWaitKind::NextFrame: due = true; break;
          case RoutineWaitKind::Until: due = state->until && state->until(); break;
        }
        if (due) Resume(*state);
      }
    }
    if (!state->done) {
      if (compactor.kept != i) states_[compactor.kept] = std::move(states_[i]);
      ++compactor.kept;
    }
    compactor.next = i + 1;
  }
  current_ = nullptr;
  walking_ = false;
  compactor.Close();
  // Stopped by another routine (or started and ended) while the walk was elsewhere.
  if (finishedInWalk_) DropDone();
}

void RoutineScheduler::DropDone() {
  std::erase_if(states_, [](const auto& s) { return s->done; });
}

void RoutineScheduler::StopAll() {
  for (auto& state : states_) {
    if (state && !state->running) Finish(*state);  // null: moved by a walk under way
  }
  states_.clear();
}

}  // namespace engine
