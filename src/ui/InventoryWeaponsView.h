// The HUD's tool levels; an owned tool's icon follows its level.
#pragma once

#include "core/WeaponType.h"
#include "ui/InventoryItemsView.h"

class InventoryWeaponsView : public InventoryItemsView<WeaponType> {
 public:
  /// Shows `level` of `type` from now on; a second binding of one kind changes nothing.
  void Binding(WeaponType type, ObservableValue<int>& level) { BindItem(type, level); }

 protected:
  void ShowInitially(WeaponType type, InventoryItemView& item, int level) override;
  void HandleChange(WeaponType type, int newLevel) override { HandleLevelChange(type, newLevel); }

 private:
  void HandleLevelChange(WeaponType type, int newLevel);
};
