// A screen-interface element of a text beside an image (the amounts shown in craft buttons).
#include "inventory/TextAndImageView.h"

#include <utility>

void TextAndImageView::SetText(const std::string& text) {
  if (auto* label = resourceText.Get()) label->SetText(text);
}

void TextAndImageView::SetImage(std::shared_ptr<const engine::Sprite> sprite) {
  if (auto* image = iconImage.Get()) image->SetSprite(std::move(sprite));
}

void TextAndImageView::Init(const std::string& text, std::shared_ptr<const engine::Sprite> sprite) {
  SetText(text);
  SetImage(std::move(sprite));
}
