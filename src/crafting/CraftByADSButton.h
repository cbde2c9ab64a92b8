// A button offering one resource amount with a title and a description.
#pragma once

#include <string>

#include "crafting/AbstractButton.h"
#include "crafting/CraftSprites.h"
#include "engine/events/AddOrder.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"

// Ties one resource amount to the icon and labels that present it, and reports clicks through its
// base class with itself as the value. Start must run before clicks are forwarded.
class CraftByADSButton : public AbstractButton<CraftByADSButton> {
 public:
  // This reference and the three labels below may be unset.
  engine::Ref<engine::SpriteRenderer> resourceIcon;
  engine::Ref<engine::TextLabel> valueText;
  engine::Ref<engine::TextLabel> title;
  engine::Ref<engine::TextLabel> description;

  void SetResourceIcon(SpritePtr sprite);
  void SetTitle(const std::string& text);
  void SetDescription(const std::string& text);
  int OutputRecource() const { return outputRecource; }
  /// Also writes valueText.
  void SetOutputRecource(int amount);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void Start() override;

 private:
  engine::AddOrder addOrder_;
  // Stays 0 until SetOutputRecource is first called.
  int outputRecource = 0;
};
