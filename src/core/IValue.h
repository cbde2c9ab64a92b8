// Read/write access to one held value, with an untyped base that only names the value's type.
#pragma once

#include <typeinfo>

template <class T = void>
class IValue;

/// The untyped view: what type of value is held.
template <>
class IValue<void> {
 public:
  virtual ~IValue() = default;
  /// The type descriptor of the held value's type.
  virtual const std::type_info& Type() const = 0;
};

/// A held value of type T that can be read and written.
template <class T>
class IValue : public IValue<void> {
 public:
  /// The held value.
  virtual const T& Value() const = 0;
  /// Replaces the held value.
  virtual void SetValue(T value) = 0;
};
