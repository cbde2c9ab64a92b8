// A weak handle to a tween: reads as inactive once the tween has finished or been killed.
#include "engine/tween/TweenHandle.h"

#include "engine/tween/Tween.h"

namespace engine {

TweenHandle::TweenHandle(Tween& tween) : tween_(&tween) {}

bool TweenHandle::IsActive() const { return tween_.Get() != nullptr; }

void TweenHandle::Kill(bool complete) {
  if (Tween* tween = tween_.Get()) tween->Kill(complete);
}

Tween* TweenHandle::Get() const { return tween_.Get(); }

}  // namespace engine
