#include "engine/visual/Flash.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"

namespace engine {

void Flash::Play() {
  ++plays_;
  // Renderers already lit keep the colour they had before the first flash.
  for (MeshRenderer* r : Object().GetComponentsInChildren<MeshRenderer>()) {
    const bool known = std::any_of(lit_.begin(), lit_.end(), [r](const Lit& l) { return l.renderer.Get() == r; });
    if (!known) lit_.push_back({Ref<MeshRenderer>(r), r->GetColor()});
  }
  elapsed_ = 0.0f;
  running_ = !lit_.empty();
  for (const Lit& l : lit_)
    if (MeshRenderer* r = l.renderer.Get()) r->SetColor(LerpColor(l.own, color, strength));
}

void Flash::OnAfterFrame() {
  if (!running_) return;
  elapsed_ += Time::DeltaTime();
  if (elapsed_ >= duration) return Restore();
  const float left = 1.0f - elapsed_ / duration;
  for (const Lit& l : lit_)
    if (MeshRenderer* r = l.renderer.Get()) r->SetColor(LerpColor(l.own, color, strength * left * left));
}

void Flash::Restore() {
  for (const Lit& l : lit_)
    if (MeshRenderer* r = l.renderer.Get()) r->SetColor(l.own);
  lit_.clear();
  running_ = false;
}

}  // namespace engine
