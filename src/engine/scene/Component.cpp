#include "engine/scene/Component.h"

#include "engine/scene/Scene.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  object_->GetScene().RunStateChanged(*this);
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
  if (!handle.IsRunning()) return handle;
  // Started from the component's own last hooks: nothing would stop it later.
  if (destroyed_) {
    scheduler.Stop(handle);
    return handle;
  }
  routines_.push_back(handle);
  return handle;
}

void Component::StopRoutine(const RoutineHandle& handle) { object_->GetScene().Routines().Stop(handle); }

void Component::StopAllRoutines() {
  auto handles = std::move(routines_);
  routines_.clear();
  for (auto& h : handles) object_->GetScene().Routines().Stop(h);
}

}  // namespace engine
