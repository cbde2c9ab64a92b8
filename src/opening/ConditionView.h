// One line of a condition group: the amount arrived, "/" and the target, beside the kind's icon.
#pragma once

#include <memory>
#include <string>

#include "core/IVisibility.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"

class ConditionView : public engine::Component, public IVisibility {
 public:
  engine::Ref<engine::TextLabel> currentValueText;
  engine::Ref<engine::TextLabel> targetValueText;
  engine::Ref<engine::SpriteRenderer> iconImage;

  /// The target reads "/<targetValue>", the current text `currentValue`, the icon `icon`.
  void Init(const std::string& targetValue, const std::string& currentValue, std::shared_ptr<const engine::Sprite> icon);
  void SetCurrentValue(const std::string& text);

  /// Whether the line's object is active.
  bool Visibility() const override;
  /// Shows at once; hides by shrinking to nothing in 0.2 s, then deactivating.
  void SetVisibility(bool visible) override;
};
