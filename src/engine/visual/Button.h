// A screen button (the headless model the display draws): a click listener list and a clickable flag.
#pragma once

#include "engine/events/Event.h"
#include "engine/scene/Component.h"

namespace engine {

class Button : public Component {
 public:
  /// Listeners called, in order, on each click of an interactable, active button.
  Event<>& OnClick() { return onClick_; }

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }

  /// A press by the pointer (or a test): ignored while the button is not interactable or not
  /// active in the hierarchy.
  void Click();

 private:
  Event<> onClick_;
  bool interactable_ = true;
};

}  // namespace engine
