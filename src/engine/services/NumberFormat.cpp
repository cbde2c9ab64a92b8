// Number formatting and parsing in the game's one culture (en-US): "." decimals, "," groups.
#include "engine/services/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace engine {
namespace {

constexpr int kSignificantDigits = 15;
constexpr int kMaxDecimals = 99;
constexpr const char* kInfinity = "\xE2\x88\x9E";  // U+221E

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}

// "N" → 2, "Nk" → k; -1 for "D"; -2 for anything else.
int DecimalsOf(std::string_view format) {
  if (format.empty()) return -2;
  char kind = format.front();
  std::string_view digits = format.substr(1);
  if (kind == 'D' || kind == 'd') return digits.empty() ? -1 : -2;
  if (kind != 'N' && kind != 'n') return -2;
  if (digits.empty()) return 2;
  int decimals = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), decimals);
  if (ec != std::errc() || end != digits.data() + digits.size() || decimals < 0 ||
      decimals > kMaxDecimals) {
    return -2;
  }
  return decimals;
}

// Integer digits of a non-negative decimal text, with "," every three digits.
std::string Grouped(const std::string& digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// Finite |value| as integer digits and exactly `decimals` fraction digits, from its
// 15-significant-digit decimal form rounded half away from zero.
void FixedDigits(double magnitude, int decimals, std::string& intPart, std::string& fracPart) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, magnitude);
  // buffer is "d.dddddddddddddde±x".
  std::string mantissa;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') mantissa.push_back(*p);
  }
  int exponent = std::atoi(p + 1);
  // Digit k of mantissa has weight 10^(exponent - k). Lay out a fixed string of the integer part
  // (at least one digit) and decimals + 1 fraction digits, the last one only for rounding.
  int intDigits = std::max(exponent + 1, 1);
  int total = intDigits + decimals + 1;
  std::string fixed(static_cast<std::size_t>(total), '0');
  for (int k = 0; k < static_cast<int>(mantissa.size()); ++k) {
    int pos = (intDigits - 1) - (exponent - k);
    if (pos >= 0 && pos < total) fixed[static_cast<std::size_t>(pos)] = mantissa[k];
  }
  bool roundUp = fixed.back() >= '5';
  fixed.pop_back();
  if (roundUp) {
    int i = static_cast<int>(fixed.size()) - 1;
    for (; i >= 0 && fixed[static_cast<std::size_t>(i)] == '9'; --i) {
      fixed[static_cast<std::size_t>(i)] = '0';
    }
    if (i >= 0) {
      ++fixed[static_cast<std::size_t>(i)];
    } else {
      fixed.insert(fixed.begin(), '1');
      ++intDigits;
    }
  }
  intPart = fixed.substr(0, static_cast<std::size_t>(intDigits));
  fracPart = fixed.substr(static_cast<std::size_t>(intDigits));
}

std::string FormatFixed(double value, int decimals) {
  std::string intPart;
  std::string fracPart;
  FixedDigits(std::fabs(value), decimals, intPart, fracPart);
  bool allZero = intPart.find_first_not_of('0') == std::string::npos &&
                 fracPart.find_first_not_of('0') == std::string::npos;
  // A value that rounds to zero prints without a sign.
  std::string out = (value < 0.0 && !allZero) ? "-" : "";
  out += Grouped(intPart);
  if (decimals > 0) out += "." + fracPart;
  return out;
}

std::string RoundedInteger(double value) {
  std::string intPart;
  std::string fracPart;
  FixedDigits(std::fabs(value), 0, intPart, fracPart);
  bool zero = intPart.find_first_not_of('0') == std::string::npos;
  return (value < 0.0 && !zero ? "-" : "") + intPart;
}

}  // namespace

std::string FormatNumber(double value, std::string_view format) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? kInfinity : std::string("-") + kInfinity;
  int decimals = DecimalsOf(format);
  if (decimals == -1) return RoundedInteger(value);
  return FormatFixed(value, decimals < 0 ? 2 : decimals);
}

std::string FormatInteger(std::int64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 24 chars always fit an int64
  return std::string(buffer, end);
}

bool ParseDouble(std::string_view text, double& out) {
  std::string_view s = Trim(text);
  if (s == "NaN") {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (s == kInfinity || s == std::string("+") + kInfinity || s == std::string("-") + kInfinity) {
    out = s.front() == '-' ? -std::numeric_limits<double>::infinity()
                           : std::numeric_limits<double>::infinity();
    return true;
  }
  bool negative = false;
  bool signSeen = false;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    signSeen = true;
    ++i;
  }
  // Groups are accepted anywhere after the first integer digit, as the culture parser does.
  std::string clean;
  bool digits = false;
  bool intNonZero = false;
  bool point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      clean.push_back(c);
      digits = true;
      if (!point && c != '0') intNonZero = true;
    } else if (c == ',' && digits && !point) {
      continue;
    } else if (c == '.' && !point) {
      clean.push_back('.');
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  while (i < s.size() && IsWhite(s[i])) ++i;
  if (i < s.size() && !signSeen && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  while (i < s.size() && IsWhite(s[i])) ++i;
  if (i != s.size()) return false;

  double magnitude = 0.0;
  auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), magnitude,
                                   std::chars_format::fixed);
  if (end != clean.data() + clean.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    if (intNonZero) return false;  // too large for a double
    magnitude = 0.0;               // too small: underflows to zero
  } else if (ec != std::errc()) {
    return false;
  }
  out = negative ? -magnitude : magnitude;
  return true;
}

bool ParseInt64(std::string_view text, std::int64_t& out) {
  std::string_view s = Trim(text);
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  std::string_view digits = (!s.empty() && s.front() == '-') ? s.substr(1) : s;
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return false;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  out = value;
  return true;
}

}  // namespace engine
