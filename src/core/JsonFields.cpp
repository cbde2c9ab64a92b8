// Writing and lenient reading of record members.
#include "core/JsonFields.h"

namespace {
std::vector<std::string>* activeProblems = nullptr;
}  // namespace

JsonFields::Collector::Collector(std::vector<std::string>* problems) : previous_(activeProblems) {
  activeProblems = problems;
}

JsonFields::Collector::~Collector() { activeProblems = previous_; }

void JsonFields::Report(const std::string& problem) {
  if (activeProblems) activeProblems->push_back(problem);
}

bool JsonFields::Mismatch(const std::string& where, const char* expected, const Json& got) {
  Report("member '" + where + "': expected " + expected + ", got " + got.type_name() + " " +
         got.dump(-1, ' ', false, Json::error_handler_t::replace));
  return false;
}

bool JsonFields::OutOfRange(const std::string& where, const Json& got) {
  Report("member '" + where + "': " + got.dump() + " is out of range");
  return false;
}
