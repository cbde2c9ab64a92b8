// A progress bar with a count text.
#include "crafting/Progress.h"

void Progress::SetProgressValue(float value) {
  if (progressBar) progressBar->SetValue(value);
}

void Progress::SetCountTask(const std::string& text) {
  if (countTaskText) countTaskText->SetText(text);
}

bool Progress::Visibility() const { return Object().ActiveSelf(); }

void Progress::SetVisibility(bool visible) { Object().SetActive(visible); }
