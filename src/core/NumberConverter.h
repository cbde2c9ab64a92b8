// Short texts for large counts: thousands with a K, millions with an M.
#pragma once

#include <string>

class NumberConverter {
 public:
  /// Above a million: millions with one decimal and "M" (1000001 → "1.0M"); above a thousand:
  /// thousands with one decimal and "K" (1000000 → "1,000.0K"); otherwise plain digits.
  static std::string IntToString(int value);
};
