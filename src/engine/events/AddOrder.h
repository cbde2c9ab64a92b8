// A component's place in the order components are added, for keeping registries in scene order.
#pragma once

#include <cstdint>

namespace engine {

/// A component's place in the order components are added to scenes, taken when it is constructed
/// (which is when it is added to its object). Registries keep their members in this order, the
/// order a search of the scene returns them in: draw order and layout depend on it.
class AddOrder {
 public:
  AddOrder() : value_(Next()) {}
  AddOrder(const AddOrder&) : value_(Next()) {}
  AddOrder& operator=(const AddOrder&) { return *this; }
  std::uint64_t Value() const { return value_; }

 private:
  static std::uint64_t Next();
  std::uint64_t value_;
};

}  // namespace engine
