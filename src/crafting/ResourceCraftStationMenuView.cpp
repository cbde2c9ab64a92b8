// The shared screen menu of the resource machines.
#include "crafting/ResourceCraftStationMenuView.h"

void ResourceCraftStationMenuView::InitMinimalCraftButton(const MultiCraftButton::SlotData& input,
                                                          const MultiCraftButton::SlotData& output) {
  if (minimalCraftButton) minimalCraftButton->Init(input, output);
}

void ResourceCraftStationMenuView::InitMaximalCraftButton(const MultiCraftButton::SlotData& input,
                                                          const MultiCraftButton::SlotData& output) {
  if (maximalCraftButton) maximalCraftButton->Init(input, output);
}

bool ResourceCraftStationMenuView::Visibility() const { return Object().ActiveSelf(); }

// Headless menus have no layout pass; the display side lays the rows out when it draws them.
void ResourceCraftStationMenuView::SetVisibility(bool visible) { Object().SetActive(visible); }
