// Runs the tweens of one scene: starts new ones at the next update, advances them, sweeps ended ones.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class SceneObject;

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  /// A new tween on `owner`; it begins at the next Update, even when added during one. The
  /// reference stays valid at least until that Update.
  Tween& Add(SceneObject& owner, float duration, Tween::Starter starter);

  /// Advances every tween by one frame: dt is scaled game time, unscaledDt real time. Called by
  /// the scene once per frame after the after-frame hooks.
  void Update(float dt, float unscaledDt);

  /// Ends every tween of `owner` (waiting ones too); with `complete` they land and call back.
  void KillAll(const SceneObject& owner, bool complete = false);
  /// Drops every tween without calling back.
  void Clear();

  /// Tweens waiting or running.
  std::size_t ActiveCount() const;

  /// An object was marked for destruction or finished (called by the scene): every tween looks
  /// at its owner again in the next update. Until then updates trust that owners are alive.
  void OwnerMayHaveDied() { ownerMayHaveDied_ = true; }

 private:
  // Null entries: the update moving the list together is under way.
  std::vector<std::unique_ptr<Tween>> running_;
  std::vector<std::unique_ptr<Tween>> incoming_;  // added since the last Update began
  std::vector<std::unique_ptr<Tween>> ended_;     // left the list during this Update
  bool updating_ = false;
  bool ownerMayHaveDied_ = false;
};

}  // namespace engine
