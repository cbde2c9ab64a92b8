// A craft button with one input slot and one output slot.
#include "crafting/CraftButton.h"

#include "core/NumberConverter.h"
#include "crafting/TextAndIcon.h"
#include "engine/events/Registry.h"

// Keeps the button's two amounts as numbers and shows them as text and icons in its slots. Start
// hooks the interface button and sets the value that each click hands to the listeners. A missing
// slot or interface button is tolerated, and only the visible part is then skipped.
void CraftButton::Start() {
  AbstractButton::Start();
  value = this;
}

void CraftButton::SetInputValue(int amount) {
  // Stored before the slot is checked, so InputValue() returns the new amount even when there is
  // no slot to write it in.
  inputValue = amount;
  if (input) TextAndIcon::SetText(*input, NumberConverter::IntToString(amount));
}

void CraftButton::SetOutputValue(int amount) {
  outputValue = amount;
  if (output) TextAndIcon::SetText(*output, NumberConverter::IntToString(amount));
}

void CraftButton::SetInputResourceIcon(SpritePtr sprite) {
  if (!input) return;
  if (auto* icon = TextAndIcon::Icon(*input)) icon->SetSprite(std::move(sprite));
}

void CraftButton::SetOutputResourceIcon(SpritePtr sprite) {
  if (!output) return;
  if (auto* icon = TextAndIcon::Icon(*output)) icon->SetSprite(std::move(sprite));
}

// Without an interface button this is false, whatever SetInteractable was given.
bool CraftButton::Interactable() const { return button && button->Interactable(); }

void CraftButton::SetInteractable(bool interactable) {
  if (button) button->SetInteractable(interactable);
}

void CraftButton::OnActivated() { engine::Registry<CraftButton>::Of(GetScene()).Join(this, addOrder_); }

void CraftButton::OnDeactivated() { engine::Registry<CraftButton>::Of(GetScene()).Leave(this, addOrder_); }
