#include "engine/time/Routine.h"

#include <algorithm>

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
void Suspend(RoutineState* state, RoutineWait wait) {
  if (!state) return;
  state->wait = std::move(wait);
  state->registeredFrame = Time::FrameCount();
}
}  // namespace detail

void Wait::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  detail::Suspend(detail::StateOf(h), {RoutineWait::Kind::Seconds, Time::GameTime() + seconds, {}});
}

void WaitUnscaled::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  detail::Suspend(detail::StateOf(h), {RoutineWait::Kind::UnscaledSeconds, Time::UnscaledTime() + seconds, {}});
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  detail::Suspend(detail::StateOf(h), {RoutineWait::Kind::NextFrame, 0.0, {}});
}

void Until::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  detail::Suspend(detail::StateOf(h), {RoutineWait::Kind::Until, 0.0, condition});
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, std::weak_ptr<char> ownerToken) {
  Routine::Handle root = routine.Release();
  if (!root) return {};
  auto state = std::make_shared<RoutineState>();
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
  const std::size_t count = states_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Hold a reference: a resumed routine may start or stop others.
    std::shared_ptr<RoutineState> state = states_[i];
    if (state->done) continue;
    if (state->ownerToken.expired()) {
      Finish(*state);
      continue;
    }
    if (frame <= state->registeredFrame) continue;
    const RoutineWait& wait = state->wait;
    bool due = false;
    switch (wait.kind) {
      case RoutineWait::Kind::Seconds: due = now + kWakeSlack >= wait.wakeTime; break;
      case RoutineWait::Kind::UnscaledSeconds: due = unscaledNow + kWakeSlack >= wait.wakeTime; break;
      case RoutineWait::Kind::NextFrame: due = true; break;
      case RoutineWait::Kind::Until: due = wait.until && wait.until(); break;
    }
    if (due) Resume(*state);
  }
  states_.erase(std::remove_if(states_.begin(), states_.end(), [](const auto& s) { return s->done; }),
                states_.end());
}

void RoutineScheduler::StopAll() {
  for (auto& state : states_) {
    if (!state->running) Finish(*state);
  }
  states_.clear();
}

}  // namespace engine
