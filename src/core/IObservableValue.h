// A value whose changes can be followed through a list of callbacks.
#pragma once

#include "core/IValue.h"
#include "engine/events/Event.h"

template <class T>
class IObservableValue : public IValue<T> {
 public:
  /// Adds a callback that gets every new value, after the ones already added.
  virtual void SubscribeValueChanged(engine::Callback<T> callback) = 0;
  /// Removes the most recent registration equal to `callback`; nothing if there is none.
  virtual void UnsubscribeValueChanged(const engine::Callback<T>& callback) = 0;
};
