// Fuzzes the parsers of stored values: texts in the store read as 64-bit integers and as
// numbers in the "N" format. They give a value or one of the two documented errors.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "core/StoredDoubleValue.h"
#include "core/StoredLongValue.h"
#include "engine/services/NumberFormat.h"

namespace {

template <class V>
void ReadStored(V& value) {
  try {
    value.Value();
  } catch (const std::out_of_range&) {
  } catch (const std::invalid_argument&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshWorld();
  const std::string text = fuzz::Text(data, size);
  engine::Prefs().SetString("value", text);
  StoredLongValue longValue("value", 7);
  StoredDoubleValue doubleValue("value", 0.5);
  ReadStored(longValue);
  ReadStored(doubleValue);

  std::int64_t integer = 0;
  if (engine::ParseInt64(text, integer)) {
    std::int64_t again = 0;
    fuzz::Require(engine::ParseInt64(engine::FormatInteger(integer), again) && again == integer);
  }
  double number = 0.0;
  if (engine::ParseDouble(text, number)) {
    double again = 0.0;
    // What the game writes in the "N" format reads back (rounded to two decimals).
    fuzz::Require(engine::ParseDouble(engine::FormatNumber(number, "N"), again));
  }
  return 0;
}
