// An object whose state is saved and restored as a plain record T.
#pragma once

#include "core/Identifiable.h"

template <class T>
class StateSerializable : public virtual Identifiable {
 public:
  /// A new record of the current state.
  virtual T GetState() const = 0;
  /// Applies a stored record.
  virtual void SetState(const T& state) = 0;
};
