// The HUD's tool levels; an owned tool's icon follows its level.
#include "ui/InventoryWeaponsView.h"

#include "inventory/ResourcesHelper.h"

void InventoryWeaponsView::ShowInitially(WeaponType type, InventoryItemView& item, int level) {
  // A tool not owned keeps the template's look.
  if (level > 0) item.Init(ResourcesHelper::GetWeaponSprite(type, level), level);
}

void InventoryWeaponsView::HandleLevelChange(WeaponType type, int newLevel) {
  InventoryItemView* item = BringForward(type);
  if (item && newLevel > 0) item->Init(ResourcesHelper::GetWeaponSprite(type, newLevel), newLevel);
}
