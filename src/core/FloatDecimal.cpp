// Widens a float to the double of its shortest decimal form, so it prints the way it reads.
#include "core/FloatDecimal.h"

#include <charconv>
#include <cmath>

double FloatAsDecimalDouble(float value) {
  if (!std::isfinite(value)) return value;
  char buffer[64];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double wide = 0.0;
  auto read = std::from_chars(buffer, written.ptr, wide);
  // Rounding twice (text to double to float) could in principle land on the neighbour float;
  // the exact widening is always safe.
  if (read.ec != std::errc() || static_cast<float>(wide) != value ||
      std::signbit(wide) != std::signbit(value)) {
    return static_cast<double>(value);
  }
  return wide;
}
