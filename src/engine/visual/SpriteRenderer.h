// Shows a sprite on its object in the world, in a colour (the headless model the display draws).
#pragma once

#include <memory>
#include <utility>

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"
#include "engine/visual/Color.h"
#include "engine/visual/Sprite.h"

namespace engine {

class SpriteRenderer : public Component, public Colored {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(std::shared_ptr<const Sprite> sprite) : sprite_(std::move(sprite)) {}

  /// The sprite shown, or nullptr for an empty slot (nothing is drawn).
  const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }

  Color GetColor() const override { return color_; }
  void SetColor(const Color& color) override { color_ = color; }
  /// The colour actually drawn: the renderer's colour times the sprite's tint.
  Color DrawnColor() const;

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  AddOrder addOrder_;
  std::shared_ptr<const Sprite> sprite_;
  Color color_ = Color::White();
};

}  // namespace engine
