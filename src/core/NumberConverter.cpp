// Short texts for large counts: thousands with a K, millions with an M.
#include "core/NumberConverter.h"

#include "core/FloatDecimal.h"
#include "engine/services/NumberFormat.h"

std::string NumberConverter::IntToString(int value) {
  // The quotient is a float; it is rounded from its own shortest decimal form, so 1050000
  // shows as 1.1M even though the float 1.05 lies just below 1.05.
  if (value > 1000000) {
    float millions = static_cast<float>(value) / 1000000.0f;
    return engine::FormatNumber(FloatAsDecimalDouble(millions), "N1") + "M";
  }
  if (value > 1000) {
    float thousands = static_cast<float>(value) / 1000.0f;
    return engine::FormatNumber(FloatAsDecimalDouble(thousands), "N1") + "K";
  }
  return engine::FormatInteger(value);
}
