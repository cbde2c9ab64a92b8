// One HUD item: an icon and a number (a resource count or a tool level).
#include "ui/InventoryItemView.h"

#include <string>

void InventoryItemView::Init(std::shared_ptr<const engine::Sprite> sprite, int value) {
  if (icon) icon->SetSprite(std::move(sprite));
  SetValue(value);
}

void InventoryItemView::SetValue(int value) {
  if (valueText) valueText->SetText(std::to_string(value));
}

bool InventoryItemView::Visibility() const { return Object().ActiveSelf(); }

void InventoryItemView::SetVisibility(bool visible) { Object().SetActive(visible); }
