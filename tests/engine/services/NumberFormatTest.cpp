// Formatting and parsing in the game's culture, including the forms the stored values and the
// short count labels rely on.
#include "engine/services/NumberFormat.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

struct FormatCase {
  double value;
  const char* format;
  const char* expected;
};

TEST(NumberFormatTest, FormatsTable) {
  const FormatCase cases[] = {
      {12.3456, "N", "12.35"},
      {12.345, "N", "12.35"},       // 15 significant digits first, then half away from zero
      {0.125, "N", "0.13"},
      {-0.125, "N", "-0.13"},
      {2.675, "N", "2.68"},         // binary 2.67499999... still rounds up via its 15-digit form
      {999.995, "N", "1,000.00"},
      {1000.0, "N", "1,000.00"},
      {1234567.891, "N2", "1,234,567.89"},
      {-1234567.0, "N0", "-1,234,567"},
      {100.0, "N0", "100"},
      {0.5, "N0", "1"},
      {1.5, "N0", "2"},
      {2.5, "N0", "3"},
      {-2.5, "N0", "-3"},
      {1.0, "N1", "1.0"},
      {1000.0, "N1", "1,000.0"},
      {2.5, "N1", "2.5"},
      {1.05, "N1", "1.1"},
      {0.0, "N", "0.00"},
      {-0.004, "N", "0.00"},        // rounds to zero: printed without a minus sign
      {-0.0, "N2", "0.00"},
      {0.000001, "N4", "0.0000"},
      {1e20, "N0", "100,000,000,000,000,000,000"},
      {123456789012345678.0, "N0", "123,456,789,012,346,000"},  // beyond 15 digits: zeros
      {3.14159, "N4", "3.1416"},
      {42.0, "D", "42"},
      {-7.5, "D", "-8"},
      {1.0, "X", "1.00"},           // unknown formats fall back to "N"
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.format), c.expected) << c.value << " " << c.format;
  }
}

TEST(NumberFormatTest, FormatsNonFiniteValues) {
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), "N"), "NaN");
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), "N"), "\xE2\x88\x9E");
  EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), "N1"), "-\xE2\x88\x9E");
}

TEST(NumberFormatTest, FormatsIntegersPlainly) {
  EXPECT_EQ(FormatInteger(0), "0");
  EXPECT_EQ(FormatInteger(1234567), "1234567");
  EXPECT_EQ(FormatInteger(-42), "-42");
  EXPECT_EQ(FormatInteger(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(FormatInteger(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
}

TEST(NumberFormatTest, ParsesDoubleTable) {
  const struct {
    const char* text;
    double expected;
  } accepted[] = {
      {"  1,234.50 ", 1234.5}, {"-12.3", -12.3}, {"12.3-", -12.3}, {"+5", 5.0},
      {".5", 0.5},             {"5.", 5.0},      {"\t7\n", 7.0},   {"1,000,000.25", 1000000.25},
      {"1,2,3", 123.0},        {"12.3 -", -12.3}, {"007", 7.0},    {"0.1", 0.1},
  };
  for (const auto& c : accepted) {
    double out = -999.0;
    EXPECT_TRUE(ParseDouble(c.text, out)) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
  const char* rejected[] = {"",    "   ",  "abc", "1.2.3", "1e5",  "1E5", ".",    "-",   "+-5",
                            "--5", "-5-",  "- 5", ",5",    "1.2,3", "5x",  "0x10", "1 2", "$5",
                            "Infinity"};
  for (const char* text : rejected) {
    double out = -999.0;
    EXPECT_FALSE(ParseDouble(text, out)) << text;
    EXPECT_EQ(out, -999.0) << "unchanged on failure: " << text;
  }
}

TEST(NumberFormatTest, ParseDoubleRangeLimits) {
  double out = -999.0;
  EXPECT_FALSE(ParseDouble(std::string(400, '9'), out));
  EXPECT_EQ(out, -999.0);
  EXPECT_TRUE(ParseDouble("0." + std::string(400, '0') + "1", out));  // underflows to zero
  EXPECT_EQ(out, 0.0);
}

TEST(NumberFormatTest, FormattedValuesParseBack) {
  const double values[] = {12.3456, -1234567.891, 0.0, 1e15, -0.5};
  for (double v : values) {
    double out = 0.0;
    ASSERT_TRUE(ParseDouble(FormatNumber(v, "N"), out)) << v;
    EXPECT_NEAR(out, v, 0.005) << v;
  }
  double out = 0.0;
  ASSERT_TRUE(ParseDouble(FormatNumber(std::numeric_limits<double>::quiet_NaN(), "N"), out));
  EXPECT_TRUE(std::isnan(out));
  ASSERT_TRUE(ParseDouble(FormatNumber(-std::numeric_limits<double>::infinity(), "N"), out));
  EXPECT_EQ(out, -std::numeric_limits<double>::infinity());
}

TEST(NumberFormatTest, ParsesInt64Table) {
  const struct {
    const char* text;
    std::int64_t expected;
  } accepted[] = {
      {"0", 0},
      {"  42 ", 42},
      {"-42", -42},
      {"+42", 42},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"000123", 123},
  };
  for (const auto& c : accepted) {
    std::int64_t out = -1;
    EXPECT_TRUE(ParseInt64(c.text, out)) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
  const char* rejected[] = {"",    " ",   "-",    "+",   "+-1", "-+1", "1,000", "1.0", "12-",
                            "1 2", "abc", "0x1f", "9223372036854775808", "-9223372036854775809"};
  for (const char* text : rejected) {
    std::int64_t out = 77;
    EXPECT_FALSE(ParseInt64(text, out)) << text;
    EXPECT_EQ(out, 77) << text;
  }
}

}  // namespace
}  // namespace engine
