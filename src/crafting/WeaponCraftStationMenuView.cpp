// The shared screen menu of the weapon machines.
#include "crafting/WeaponCraftStationMenuView.h"

void WeaponCraftStationMenuView::Init(const MultiCraftButton::SlotData& input,
                                      const MultiCraftButton::SlotData& output) {
  if (multiCraftButton) multiCraftButton->Init(input, output);
}

bool WeaponCraftStationMenuView::Visibility() const { return Object().ActiveSelf(); }

// Headless menus have no layout pass; the display side lays the rows out when it draws them.
void WeaponCraftStationMenuView::SetVisibility(bool visible) { Object().SetActive(visible); }
