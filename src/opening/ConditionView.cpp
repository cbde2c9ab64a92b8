// One line of a condition group: the amount arrived, "/" and the target, beside the kind's icon.
#include "opening/ConditionView.h"

#include <utility>

#include "engine/tween/Tweens.h"

// Fills one line's labels and icon and switches the line on or off, skipping a label or icon whose
// reference is empty.
void ConditionView::Init(const std::string& targetValue, const std::string& currentValue,
                         std::shared_ptr<const engine::Sprite> icon) {
  if (auto* target = targetValueText.Get()) target->SetText("/" + targetValue);
  SetCurrentValue(currentValue);
  if (auto* image = iconImage.Get()) image->SetSprite(std::move(icon));
}

void ConditionView::SetCurrentValue(const std::string& text) {
  if (auto* current = currentValueText.Get()) current->SetText(text);
}

bool ConditionView::Visibility() const { return Object().ActiveSelf(); }

void ConditionView::SetVisibility(bool visible) {
  if (visible) {
    Object().SetActive(true);
    return;
  }
  engine::SceneObject* object = &Object();
  // Deactivating waits for the tween to finish, because doing it at once would hide the line
  // before any shrinking was seen; until then Visibility() still returns true.
  engine::tweens::ScaleTo(GetTransform(), glm::vec3(0.0f), 0.2f)
      .SetEase(engine::Ease::OutBounce)
      .OnComplete([object] { object->SetActive(false); });
}
