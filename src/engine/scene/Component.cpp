#include "engine/scene/Component.h"

#include "engine/scene/Scene.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled) object_->GetScene().MayRunAgain();
  if (!object_->ActiveInHierarchy() || destroyed_) return;
  if (enabled) {
    object_->GetScene().ActivateComponent(*this);
  } else {
    object_->GetScene().DeactivateComponent(*this);
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  auto& scheduler = object_->GetScene().Routines();
  // Forget handles of routines that already ended so the list stays short.
  std::erase_if(routines_, [](const RoutineHandle& h) { return !h.IsRunning(); });
  RoutineHandle handle = scheduler.Start(this, std::move(routine), LifeToken());
  if (handle.IsRunning()) routines_.push_back(handle);
  return handle;
}

void Component::StopRoutine(const RoutineHandle& handle) { object_->GetScene().Routines().Stop(handle); }

void Component::StopAllRoutines() {
  auto handles = std::move(routines_);
  routines_.clear();
  for (auto& h : handles) object_->GetScene().Routines().Stop(h);
}

}  // namespace engine
