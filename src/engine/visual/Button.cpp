// A screen button: a click listener list and a clickable flag.
#include "engine/visual/Button.h"

namespace engine {

void Button::Click() {
  if (!interactable_ || !IsActiveAndEnabled()) return;
  onClick_.Raise();
}

}  // namespace engine
