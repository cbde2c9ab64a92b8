// A button offering one resource amount with a title and a description.
#include "crafting/CraftByADSButton.h"

#include "core/NumberConverter.h"
#include "engine/events/Registry.h"

// Fills the icon and labels of a one-resource offer, skipping each one that is not set. Start
// hooks the interface button, and clicks then reach the listeners with this button as their value.
void CraftByADSButton::Start() {
  AbstractButton::Start();
  value = this;
}

void CraftByADSButton::SetResourceIcon(SpritePtr sprite) {
  if (resourceIcon) resourceIcon->SetSprite(std::move(sprite));
}

void CraftByADSButton::SetTitle(const std::string& text) {
  if (title) title->SetText(text);
}

void CraftByADSButton::SetDescription(const std::string& text) {
  if (description) description->SetText(text);
}

void CraftByADSButton::SetOutputRecource(int amount) {
  // The number is stored even without valueText, so OutputRecource() does not depend on the label.
  outputRecource = amount;
  if (valueText) valueText->SetText(NumberConverter::IntToString(amount));
}

void CraftByADSButton::OnActivated() { engine::Registry<CraftByADSButton>::Of(GetScene()).Join(this, addOrder_); }

void CraftByADSButton::OnDeactivated() { engine::Registry<CraftByADSButton>::Of(GetScene()).Leave(this, addOrder_); }
