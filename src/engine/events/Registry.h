// The active components of one kind in one scene, for code that runs every frame: each kind joins
// its scene's registry when it is activated and leaves when it is deactivated (which also happens
// before it is destroyed), so nothing has to search the whole scene to find them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/events/AddOrder.h"
#include "engine/scene/Scene.h"

namespace engine {

template <class T>
class Registry {
 public:
  static Registry& Of(Scene& scene) { return scene.Local<Registry<T>>(); }

  void Join(T* member, const AddOrder& order) {
    const auto at = std::lower_bound(orders_.begin(), orders_.end(), order.Value());
    const auto i = at - orders_.begin();
    if (at != orders_.end() && *at == order.Value()) return;  // already in
    orders_.insert(at, order.Value());
    members_.insert(members_.begin() + i, member);
  }
  void Leave(T* member, const AddOrder& order) {
    const auto at = std::lower_bound(orders_.begin(), orders_.end(), order.Value());
    const auto i = at - orders_.begin();
    if (at == orders_.end() || *at != order.Value() || members_[static_cast<std::size_t>(i)] != member) return;
    orders_.erase(at);
    members_.erase(members_.begin() + i);
  }

  /// Every member in scene order, including those of objects being destroyed (they stay until the
  /// end of the frame, but searches no longer see them: skip them with `Hidden`). Joining or leaving
  /// changes this list, so code whose calls may activate or deactivate members walks `Live()`.
  const std::vector<T*>& Members() const { return members_; }
  static bool Hidden(const T& member) { return member.Object().IsDestroying(); }
  /// The members a search would return now, as a copy.
  std::vector<T*> Live() const {
    std::vector<T*> out;
    out.reserve(members_.size());
    for (T* m : members_)
      if (!Hidden(*m)) out.push_back(m);
    return out;
  }
  T* First() const {
    for (T* m : members_)
      if (!Hidden(*m)) return m;
    return nullptr;
  }

 private:
  std::vector<std::uint64_t> orders_;  // ascending, one per member
  std::vector<T*> members_;
};

}  // namespace engine
