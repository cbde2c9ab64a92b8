// Floats in log lines: the shortest text that reads back as the same float.
#include "crafting/FloatText.h"

#include <charconv>

std::string FloatText(float value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}
