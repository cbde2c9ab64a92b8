// Weak handles between scene objects: a Ref reads as empty once its target is destroyed.
#pragma once

#include <memory>
#include <type_traits>

namespace engine {

/// Base of everything a Ref can point at. The life token is dropped when the thing is destroyed.
class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() = default;

  std::weak_ptr<char> LifeToken() const {
    // Made when first asked for: most of a level's objects and components are never referred to.
    if (alive_ && !token_) token_ = std::make_shared<char>(0);
    return token_;
  }
  /// False once destruction has begun (hooks of a dying object still run, but Refs read empty).
  bool IsAlive() const { return alive_; }

 protected:
  void Expire() {
    alive_ = false;
    token_.reset();
  }

 private:
  mutable std::shared_ptr<char> token_;
  bool alive_ = true;
};

/// A weak reference to a scene object or component.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: implicit on purpose
  Ref(T* target) : ptr_(target) {  // NOLINT: implicit on purpose
    if (target) token_ = static_cast<const Tracked*>(target)->LifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT

  /// The target, or nullptr once it is gone.
  T* Get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace engine
