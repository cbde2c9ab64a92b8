// The label of a hex price: a text and an icon, standing free of the hex it describes.
#pragma once

#include "engine/scene/Component.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"

class HexInfoHolder : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> resourceText;
  engine::Ref<engine::SpriteRenderer> iconImage;

  engine::TextLabel* ResourceText() const { return resourceText.Get(); }
  void SetResourceText(engine::TextLabel* text) { resourceText = text; }
  engine::SpriteRenderer* IconImage() const { return iconImage.Get(); }
  void SetIconImage(engine::SpriteRenderer* image) { iconImage = image; }

 protected:
  /// Leaves its parent where it stands, so the hex's own motion does not carry it.
  void OnStart() override { GetTransform().SetParent(nullptr, true); }
};
