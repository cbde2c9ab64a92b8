// A progress bar with a count text.
#include "crafting/Progress.h"
#include "engine/events/Registry.h"

// Passes a value to the bar and a text to the count label, skipping whichever is unset. Visibility
// is the active state of the component's own object.
void Progress::SetProgressValue(float value) {
  if (progressBar) progressBar->SetValue(value);
}

void Progress::SetCountTask(const std::string& text) {
  if (countTaskText) countTaskText->SetText(text);
}

bool Progress::Visibility() const { return Object().ActiveSelf(); }

void Progress::SetVisibility(bool visible) { Object().SetActive(visible); }

// Joining here and leaving on deactivation use the same addOrder_.
void Progress::OnActivated() { engine::Registry<Progress>::Of(GetScene()).Join(this, addOrder_); }

void Progress::OnDeactivated() { engine::Registry<Progress>::Of(GetScene()).Leave(this, addOrder_); }
