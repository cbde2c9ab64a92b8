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
  // Callbacks may add tweens (they land in incoming_) or kill any of these; nothing is freed
  // until the walk is over.
  updating_ = true;
  const std::size_t count = running_.size();
  for (std::size_t i = 0; i < count; ++i) running_[i]->Advance(dt, unscaledDt);
  updating_ = false;
  std::erase_if(running_, [](const std::unique_ptr<Tween>& t) { return !t->IsActive(); });
}

void TweenManager::KillAll(const SceneObject& owner, bool complete) {
  // Index loops over the count at the call: completion callbacks may append tweens (not ours to
  // kill) or clear the lists.
  for (auto* list : {&running_, &incoming_}) {
    const std::size_t count = list->size();
    for (std::size_t i = 0; i < count && i < list->size(); ++i) {
      Tween& tween = *(*list)[i];
      if (tween.IsActive() && tween.Owner() == &owner) tween.Kill(complete);
    }
  }
}

void TweenManager::Clear() {
  for (auto& t : running_) t->Kill();
  for (auto& t : incoming_) t->Kill();
  incoming_.clear();
  if (!updating_) running_.clear();
}

std::size_t TweenManager::ActiveCount() const {
  std::size_t n = 0;
  for (auto& t : running_) n += t->IsActive() ? 1 : 0;
  for (auto& t : incoming_) n += t->IsActive() ? 1 : 0;
  return n;
}

}  // namespace engine
