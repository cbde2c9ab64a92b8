// Runs the tweens of one scene: starts new ones at the next update, advances them, sweeps ended ones.
#include "engine/tween/TweenManager.h"

#include <iterator>
#include <utility>

namespace engine {

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

Tween& TweenManager::Add(SceneObject& owner, float duration, Tween::Starter starter) {
  incoming_.push_back(std::make_unique<Tween>(owner, duration, std::move(starter)));
  return *incoming_.back();
}

void TweenManager::Update(float dt, float unscaledDt) {
  running_.insert(running_.end(), std::make_move_iterator(incoming_.begin()),
                  std::make_move_iterator(incoming_.end()));
  incoming_.clear();
  // Callbacks may add tweens (they land in incoming_) or kill any of these. Ended tweens leave
  // the list in the same pass and are freed once it is over; one a callback killed behind the
  // walk leaves next time. A throwing callback leaves the rest of the list as it was.
  struct Compactor {
    TweenManager& manager;
    std::size_t kept = 0;
    std::size_t next = 0;
    ~Compactor() {
      auto& list = manager.running_;
      if (kept != next) {
        for (std::size_t i = next; i < list.size(); ++i) list[kept++] = std::move(list[i]);
        list.resize(kept);
      }
      manager.updating_ = false;
      manager.ended_.clear();
    }
  } compactor{*this};
  updating_ = true;
  // An owner that dies during the walk is looked at by every tween after it in this walk and by
  // the ones before it in the next.
  const bool ownersChanged = ownerMayHaveDied_;
  ownerMayHaveDied_ = false;
  const std::size_t count = running_.size();
  // Tweens ahead are fetched, and a little less far ahead the transforms they change.
  constexpr std::size_t kAhead = 16, kTransformAhead = 8;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(running_[i + kAhead].get());
    if (i + kTransformAhead < count)
      if (const Transform* t = running_[i + kTransformAhead]->transform_) __builtin_prefetch(t);
    Tween& tween = *running_[i];
    tween.Advance(dt, unscaledDt, ownersChanged || ownerMayHaveDied_);
    if (tween.IsActive()) {
      if (compactor.kept != i) running_[compactor.kept] = std::move(running_[i]);
      ++compactor.kept;
    } else {
      ended_.push_back(std::move(running_[i]));
    }
    compactor.next = i + 1;
  }
}

void TweenManager::KillAll(const SceneObject& owner, bool complete) {
  // Index loops over the count at the call: completion callbacks may append tweens (not ours to
  // kill) or clear the lists.
  for (auto* list : {&running_, &incoming_}) {
    const std::size_t count = list->size();
    for (std::size_t i = 0; i < count && i < list->size(); ++i) {
      Tween* tween = (*list)[i].get();
      if (tween && tween->IsActive() && tween->Owner() == &owner) tween->Kill(complete);
    }
  }
}

void TweenManager::Clear() {
  for (auto& t : running_)
    if (t) t->Kill();
  for (auto& t : incoming_) t->Kill();
  incoming_.clear();
  if (!updating_) running_.clear();
}

std::size_t TweenManager::ActiveCount() const {
  std::size_t n = 0;
  for (auto& t : running_) n += t && t->IsActive() ? 1 : 0;
  for (auto& t : incoming_) n += t->IsActive() ? 1 : 0;
  return n;
}

}  // namespace engine
