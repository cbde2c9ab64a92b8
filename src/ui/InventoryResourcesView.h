// The HUD's resource counters: the few kinds whose counts changed most recently.
#pragma once

#include "core/ResourceType.h"
#include "ui/InventoryItemsView.h"

class InventoryResourcesView : public InventoryItemsView<ResourceType> {
 public:
  /// Shows `value` of `type` from now on; a second binding of one kind changes nothing.
  void Binding(ResourceType type, ObservableValue<int>& value) { BindItem(type, value); }

 protected:
  void ShowInitially(ResourceType type, InventoryItemView& item, int value) override;
  void HandleChange(ResourceType type, int newValue) override { HandleValueChange(type, newValue); }

 private:
  void HandleValueChange(ResourceType type, int newValue);
};
