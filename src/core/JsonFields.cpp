// Writing and lenient reading of record members.
#include "core/JsonFields.h"

#include <cmath>
#include <limits>

namespace {
// Shared by every Report call in the program; null means problems are dropped.
std::vector<std::string>* activeProblems = nullptr;
}  // namespace

// A null `problems` silences the reads inside this scope rather than passing their reports to the
// outer list. Collectors must end in reverse order of creation, since each one puts back the
// pointer it found.
JsonFields::Collector::Collector(std::vector<std::string>* problems) : previous_(activeProblems) {
  activeProblems = problems;
}

JsonFields::Collector::~Collector() { activeProblems = previous_; }

void JsonFields::Report(const std::string& problem) {
  if (activeProblems) activeProblems->push_back(problem);
}

bool JsonFields::Mismatch(const std::string& where, const char* expected, const Json& got) {
  // Replacing invalid UTF-8 keeps dump from throwing while a damaged text is being reported.
  Report("member '" + where + "': expected " + expected + ", got " + got.type_name() + " " +
         got.dump(-1, ' ', false, Json::error_handler_t::replace));
  return false;
}

bool JsonFields::OutOfRange(const std::string& where, const Json& got) {
  Report("member '" + where + "': " + got.dump() + " is out of range");
  return false;
}

bool JsonFields::NarrowToFloat(double v, float& out) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Half a unit above the largest float is where rounding would give infinity.
  const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::fabs(v) <= kMax) {
    out = static_cast<float>(v);
  } else if (std::fabs(v) < overflow) {
    // 3.4028235e38 lies just above the largest float but below the rounding limit, so it becomes
    // that largest float.
    out = static_cast<float>(std::copysign(kMax, v));
  } else {
    return false;
  }
  return true;
}
