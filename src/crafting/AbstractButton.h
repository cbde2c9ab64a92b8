// Base of the craft buttons: forwards clicks of its interface button to its own listeners.
#pragma once

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/visual/Button.h"

template <class T>
class AbstractButton : public engine::Component {
 public:
  engine::Ref<engine::Button> button;  // the interface button

  /// Never registered twice; a re-subscribed callback moves to the end.
  void SubscribeOnClick(const engine::Callback<T*>& callback) {
    OnClick.Unsubscribe(callback);
    OnClick.Subscribe(callback);
  }
  void UnsubscribeOnClick(const engine::Callback<T*>& callback) { OnClick.Unsubscribe(callback); }

 protected:
  /// Listens to the interface button; the concrete button then names itself as the click value.
  virtual void Start() {
    if (button) button->OnClick().Subscribe(this, &AbstractButton::HandleClick);
  }
  void OnStart() override { Start(); }
  void OnDestroyed() override {
    if (button) button->OnClick().Unsubscribe(this, &AbstractButton::HandleClick);
  }

  T* value = nullptr;

 private:
  void HandleClick() {
    if (!OnClick.Empty()) OnClick.Raise(value);
  }

  engine::Event<T*> OnClick;
};
