// The shared screen menu of the weapon machines: one craft button for the next level.
#pragma once

#include "core/IVisibility.h"
#include "crafting/MenuBorrower.h"
#include "crafting/MultiCraftButton.h"
#include "engine/scene/Component.h"

class WeaponCraftStationMenuView : public engine::Component, public IVisibility {
 public:
  engine::Ref<MultiCraftButton> multiCraftButton;

  void Init(const MultiCraftButton::SlotData& input, const MultiCraftButton::SlotData& output);
  MultiCraftButton* GetMultiCraftButton() const { return multiCraftButton.Get(); }
  /// Whether the menu object is active; showing also lays the rows out anew.
  bool Visibility() const override;
  void SetVisibility(bool visible) override;

  /// The machine that has the menu open.
  MenuBorrower borrower;
};
