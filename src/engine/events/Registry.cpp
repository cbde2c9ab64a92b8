/*
 * Numbers AddOrder objects from 1 upwards, copies included.
 */
#include "engine/events/AddOrder.h"

namespace engine {

std::uint64_t AddOrder::Next() {
  static std::uint64_t last = 0;
  return ++last;
}

}  // namespace engine
