// Multicast events and observer lists. A callback's identity is (object, member function) when it
// is bound to a member, otherwise the closure it was made from: copies of one Callback are equal.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
inline std::uint64_t NextCallbackId() {
  static std::uint64_t next = 0;
  return ++next;
}
}  // namespace detail

template <class... Args>
class Callback {
 public:
  Callback() = default;

  /// Wraps a closure; the result is equal only to itself and its copies.
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                              std::is_invocable_v<F&, Args...>>>
  Callback(F&& f) : fn_(std::forward<F>(f)), id_(detail::NextCallbackId()) {}  // NOLINT: implicit on purpose

  /// Binds a member function; equal to any other binding of the same object and member.
  template <class T>
  static Callback Bind(T* object, void (T::*method)(Args...)) {
    return BindImpl(object, method, [object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); });
  }
  template <class T>
  static Callback Bind(const T* object, void (T::*method)(Args...) const) {
    return BindImpl(object, method, [object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); });
  }

  void operator()(Args... args) const { fn_(std::forward<Args>(args)...); }
  explicit operator bool() const { return static_cast<bool>(fn_); }

  bool operator==(const Callback& other) const {
    if (object_ || other.object_) return object_ == other.object_ && method_ == other.method_;
    return id_ != 0 && id_ == other.id_;
  }

 private:
  using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;

  template <class T, class M, class F>
  static Callback BindImpl(const T* object, M method, F&& call) {
    static_assert(sizeof(M) <= sizeof(MethodBytes), "member function pointer too large");
    Callback cb;
    cb.fn_ = std::forward<F>(call);
    cb.object_ = object;
    std::memcpy(cb.method_.data(), &method, sizeof(M));
    return cb;
  }

  std::function<void(Args...)> fn_;
  const void* object_ = nullptr;
  MethodBytes method_{};
  std::uint64_t id_ = 0;
};

/// An ordered list of callbacks. Subscribing and unsubscribing replace the list as a whole, so a
/// raise in progress calls exactly the callbacks registered when it began.
template <class... Args>
class Event {
 public:
  using CallbackType = Callback<Args...>;

  void Subscribe(CallbackType callback) {
    auto next = std::make_shared<List>(list_ ? *list_ : List{});
    next->push_back(std::move(callback));
    list_ = std::move(next);
  }
  template <class T>
  void Subscribe(T* object, void (T::*method)(Args...)) {
    Subscribe(CallbackType::Bind(object, method));
  }

  /// Removes the most recent registration equal to `callback`; does nothing if there is none.
  void Unsubscribe(const CallbackType& callback) {
    if (!list_) return;
    for (auto it = list_->rbegin(); it != list_->rend(); ++it) {
      if (*it == callback) {
        auto next = std::make_shared<List>(*list_);
        next->erase(next->begin() + (std::distance(it, list_->rend()) - 1));
        list_ = std::move(next);
        return;
      }
    }
  }
  template <class T>
  void Unsubscribe(T* object, void (T::*method)(Args...)) {
    Unsubscribe(CallbackType::Bind(object, method));
  }

  /// Calls every callback registered when the raise began, in subscription order. An exception
  /// from a callback stops the raise and reaches the caller.
  void Raise(Args... args) const {
    std::shared_ptr<const List> snapshot = list_;
    if (!snapshot) return;
    for (const auto& callback : *snapshot) callback(args...);
  }

  std::size_t Count() const { return list_ ? list_->size() : 0; }
  bool Empty() const { return Count() == 0; }
  void Clear() { list_.reset(); }

 private:
  using List = std::vector<CallbackType>;
  std::shared_ptr<const List> list_;
};

}  // namespace engine
