// Short labels for counts: thresholds, one decimal and the K/M suffixes.
#include "core/NumberConverter.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

// The limits are exclusive: 1000 stays plain and 1000000 still counts in thousands. Rounding comes
// after the choice of suffix, so 999999 gives "1,000.0K" and not "1.0M". Negative numbers are
// never shortened.
TEST(NumberConverterTest, IntToStringTable) {
  const struct {
    int value;
    const char* expected;
  } cases[] = {
      {0, "0"},          {1000, "1000"},       {1001, "1.0K"},         {1500, "1.5K"},
      {999999, "1,000.0K"}, {1000000, "1,000.0K"}, {1000001, "1.0M"}, {1050000, "1.1M"},
      {2500000, "2.5M"}, {-5, "-5"},           {-2000000, "-2000000"}, {INT_MIN, "-2147483648"},
      {INT_MAX, "2,147.5M"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberConverter::IntToString(c.value), c.expected) << c.value;
}

}  // namespace
