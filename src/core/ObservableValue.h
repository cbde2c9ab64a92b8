// One value that tells its subscribers, in subscription order, each time it changes.
#pragma once

#include <cmath>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/IObservableValue.h"
#include "engine/events/Event.h"
#include "engine/scene/Tracked.h"

/// Tracked, so a follower that outlives it can tell it is gone (Ref<ObservableValue<T>>).
template <class T>
class ObservableValue : public IObservableValue<T>, public engine::Tracked {
 public:
  /// Starts holding `initial`; nobody is told.
  explicit ObservableValue(T initial = T{}) : value(std::move(initial)) {}
  // Subscribers hold on to this object, so it never moves or copies.
  ObservableValue(const ObservableValue&) = delete;
  ObservableValue& operator=(const ObservableValue&) = delete;

  const std::type_info& Type() const override { return typeid(T); }

  const T& Value() const override { return value; }
  operator const T&() const { return value; }  // NOLINT: used wherever a T is expected

  /// Writing an equal value does nothing. Otherwise the value changes first, then every callback
  /// registered at this moment is called with it; an exception from one reaches the writer and
  /// the callbacks after it are skipped.
  void SetValue(T v) override {
    if (Same(value, v)) return;
    value = std::move(v);
    ValueChanged.Raise(value);
  }

  void SubscribeValueChanged(engine::Callback<T> callback) override {
    ValueChanged.Subscribe(std::move(callback));
  }
  void UnsubscribeValueChanged(const engine::Callback<T>& callback) override {
    ValueChanged.Unsubscribe(callback);
  }
  template <class O>
  void SubscribeValueChanged(O* object, void (O::*method)(T)) {
    ValueChanged.Subscribe(object, method);
  }
  template <class O>
  void UnsubscribeValueChanged(O* object, void (O::*method)(T)) {
    ValueChanged.Unsubscribe(object, method);
  }

  /// How many callbacks are registered.
  std::size_t SubscriberCount() const { return ValueChanged.Count(); }

 private:
  // Floats compare by value with NaN equal to NaN, so a NaN never notifies twice.
  static bool Same(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>) {
      return a == b || (std::isnan(a) && std::isnan(b));
    } else {
      return a == b;
    }
  }

  T value;
  engine::Event<T> ValueChanged;
};
