// The HUD's resource counters: the few kinds whose counts changed most recently.
#include "ui/InventoryResourcesView.h"

#include "ui/HudIcons.h"

void InventoryResourcesView::ShowInitially(ResourceType type, InventoryItemView& item, int value) {
  item.Init(ResourceIcon(type), value);
}

void InventoryResourcesView::HandleValueChange(ResourceType type, int newValue) {
  if (InventoryItemView* item = BringForward(type)) item->SetValue(newValue);
}
