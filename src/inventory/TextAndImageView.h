// A screen-interface element of a text beside an image (the amounts shown in craft buttons).
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"

class TextAndImageView : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> resourceText;
  engine::Ref<engine::SpriteRenderer> iconImage;

  engine::TextLabel* ResourceText() const { return resourceText.Get(); }
  engine::SpriteRenderer* IconImage() const { return iconImage.Get(); }
  /// Replaces the text.
  void SetText(const std::string& text);
  /// Replaces the image's sprite.
  void SetImage(std::shared_ptr<const engine::Sprite> sprite);

  /// Sets the text, then the image's sprite.
  void Init(const std::string& text, std::shared_ptr<const engine::Sprite> sprite);
};
