// A world-space label of a text beside a sprite: gain pop-ups and craft output pop-ups.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"

class SpriteAndTextPopup : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> resourceText;
  engine::Ref<engine::SpriteRenderer> iconImage;

  engine::TextLabel* ResourceText() const { return resourceText.Get(); }
  engine::SpriteRenderer* IconImage() const { return iconImage.Get(); }

  /// Sets the text, then the sprite; a missing element is skipped.
  void Init(const std::string& text, std::shared_ptr<const engine::Sprite> sprite);
};
