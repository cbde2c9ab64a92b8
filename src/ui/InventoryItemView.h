// One HUD item: an icon and a number (a resource count or a tool level).
#pragma once

#include <memory>

#include "core/IVisibility.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/Sprite.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"

class InventoryItemView : public engine::Component, public IVisibility {
 public:
  engine::Ref<engine::SpriteRenderer> icon;
  engine::Ref<engine::TextLabel> valueText;

  /// Shows `sprite` and `value` as plain decimal text.
  void Init(std::shared_ptr<const engine::Sprite> sprite, int value);
  /// Changes the text only.
  void SetValue(int value);

  bool Visibility() const override;
  void SetVisibility(bool visible) override;
};
