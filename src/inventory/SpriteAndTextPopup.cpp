// A world-space label of a text beside a sprite: gain pop-ups and craft output pop-ups.
#include "inventory/SpriteAndTextPopup.h"

#include <utility>

void SpriteAndTextPopup::Init(const std::string& text, std::shared_ptr<const engine::Sprite> sprite) {
  if (auto* label = resourceText.Get()) label->SetText(text);
  if (auto* icon = iconImage.Get()) icon->SetSprite(std::move(sprite));
}
