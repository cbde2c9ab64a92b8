// The shared screen menu of the resource machines: a minimal and a maximal craft button.
#pragma once

#include "core/IVisibility.h"
#include "crafting/MenuBorrower.h"
#include "crafting/MultiCraftButton.h"
#include "engine/scene/Component.h"

class ResourceCraftStationMenuView : public engine::Component, public IVisibility {
 public:
  engine::Ref<MultiCraftButton> minimalCraftButton;
  engine::Ref<MultiCraftButton> maximalCraftButton;

  MultiCraftButton* MinimalCraftButton() const { return minimalCraftButton.Get(); }
  MultiCraftButton* MaximalCraftButton() const { return maximalCraftButton.Get(); }
  void InitMinimalCraftButton(const MultiCraftButton::SlotData& input, const MultiCraftButton::SlotData& output);
  void InitMaximalCraftButton(const MultiCraftButton::SlotData& input, const MultiCraftButton::SlotData& output);
  /// Whether the menu object is active; showing also lays the rows out anew.
  bool Visibility() const override;
  void SetVisibility(bool visible) override;

  /// The machine that has the menu open.
  MenuBorrower borrower;
};
