// Number formatting and parsing in the game's one culture (en-US): "." decimals, "," groups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// Formats like the standard numeric formats: "N" (two decimals, groups), "N0", "N1", "N2" ...
/// (that many decimals, groups) and "D" (plain integer digits, leading minus). Rounds half away
/// from zero on the value's 15-significant-digit decimal form.
std::string FormatNumber(double value, std::string_view format);
std::string FormatInteger(std::int64_t value);  // the "D" format

/// Parses a decimal number allowing leading/trailing white space, a leading or trailing sign,
/// "." as decimal separator and "," group separators. Returns false on any other text or on
/// overflow; `out` is unchanged then.
bool ParseDouble(std::string_view text, double& out);
/// Parses a 64-bit integer allowing leading/trailing white space and a leading sign.
bool ParseInt64(std::string_view text, std::int64_t& out);

}  // namespace engine
