// Shows a sprite on its object in the world, in a colour (the headless model the display draws).
#include "engine/visual/SpriteRenderer.h"

namespace engine {

Color SpriteRenderer::DrawnColor() const {
  if (!sprite_) return color_;
  const Color& t = sprite_->tint;
  return {color_.r * t.r, color_.g * t.g, color_.b * t.b, color_.a * t.a};
}

}  // namespace engine
