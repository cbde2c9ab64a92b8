// A craft button with rows of input and output amounts.
#include "crafting/MultiCraftButton.h"

#include "core/NumberConverter.h"
#include "crafting/TextAndIcon.h"

// Keeps two rows of slots, each pairing a view with its amount. Init fits the rows to the data by
// reusing slots, cloning the template for more and hiding the surplus. Reading skips hidden slots,
// while the setters change amounts without changing what is shown.
void MultiCraftButton::OnCreate() { EnsureRows(); }

void MultiCraftButton::Start() {
  AbstractButton::Start();
  value = this;
}

// A machine may fill the rows before the button's own creation hook ran (a menu authored hidden).
void MultiCraftButton::EnsureRows() {
  // The first slot is the template object itself, so a row holds one entry even before any data
  // arrives.
  if (inputs.empty()) inputs.emplace_back(input, 0);
  if (outputs.empty()) outputs.emplace_back(output, 0);
}

void MultiCraftButton::Init(const SlotData& inputData, const SlotData& outputData) {
  EnsureRows();
  Fill(inputs, input.Get(), inputData);
  Fill(outputs, output.Get(), outputData);
}

void MultiCraftButton::Fill(std::vector<Slot>& row, engine::SceneObject* slotTemplate, const SlotData& data) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i >= row.size()) {
      // Without a template the row cannot grow, so the remaining data is dropped.
      if (!slotTemplate) break;
      row.emplace_back(engine::Ref<engine::SceneObject>(TextAndIcon::CloneSibling(*slotTemplate)), 0);
    }
    // Taken after emplace_back, because growing the vector may move its slots and leave an earlier
    // reference dangling.
    Slot& slot = row[i];
    slot.value = data[i].value;
    if (engine::SceneObject* view = slot.key.Get()) {
      view->SetActive(true);
      TextAndIcon::Init(*view, NumberConverter::IntToString(slot.value), data[i].key);
    }
  }
  // Going from three entries to one hides slots 1 and 2, and a later Init with three shows them
  // again without cloning.
  for (std::size_t i = data.size(); i < row.size(); ++i) {
    if (engine::SceneObject* view = row[i].key.Get()) view->SetActive(false);
  }
}

std::vector<int> MultiCraftButton::Values(const std::vector<Slot>& row) {
  std::vector<int> out;
  for (const Slot& slot : row) {
    const engine::SceneObject* view = slot.key.Get();
    // Hidden slots still carry their last amounts, so the active check keeps old numbers out of
    // the result.
    if (view && view->ActiveSelf()) out.push_back(slot.value);
  }
  return out;
}

void MultiCraftButton::Write(std::vector<Slot>& row, const std::vector<int>& values) {
  for (std::size_t i = 0; i < values.size() && i < row.size(); ++i) {
    row[i].value = values[i];
    if (engine::SceneObject* view = row[i].key.Get()) TextAndIcon::SetText(*view, NumberConverter::IntToString(values[i]));
  }
}

std::vector<int> MultiCraftButton::InputValue() const { return Values(inputs); }
std::vector<int> MultiCraftButton::OutputValue() const { return Values(outputs); }

void MultiCraftButton::SetInputValue(const std::vector<int>& values) {
  EnsureRows();
  Write(inputs, values);
}

void MultiCraftButton::SetOutputValue(const std::vector<int>& values) {
  EnsureRows();
  Write(outputs, values);
}

bool MultiCraftButton::Interactable() const { return button && button->Interactable(); }

void MultiCraftButton::SetInteractable(bool interactable) {
  if (button) button->SetInteractable(interactable);
}
