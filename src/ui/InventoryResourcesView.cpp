// The HUD's resource counters: the few kinds whose counts changed most recently.
#include "ui/InventoryResourcesView.h"

#include "inventory/ResourcesHelper.h"

void InventoryResourcesView::ShowInitially(ResourceType type, InventoryItemView& item, int value) {
  item.Init(ResourcesHelper::GetResourceSprite(type), value);
}

void InventoryResourcesView::HandleValueChange(ResourceType type, int newValue) {
  if (InventoryItemView* item = BringForward(type)) item->SetValue(newValue);
}
