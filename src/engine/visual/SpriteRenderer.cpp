// Shows a sprite on its object in the world, in a colour (the headless model the display draws).
#include "engine/visual/SpriteRenderer.h"

#include "engine/events/Registry.h"

namespace engine {

Color SpriteRenderer::DrawnColor() const {
  if (!sprite_) return color_;
  const Color& t = sprite_->tint;
  return {color_.r * t.r, color_.g * t.g, color_.b * t.b, color_.a * t.a};
}

void SpriteRenderer::OnActivated() { Registry<SpriteRenderer>::Of(GetScene()).Join(this, addOrder_); }

void SpriteRenderer::OnDeactivated() { Registry<SpriteRenderer>::Of(GetScene()).Leave(this, addOrder_); }

}  // namespace engine
