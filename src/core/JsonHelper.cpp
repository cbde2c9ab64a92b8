// The stored JSON text of records.
#include "core/JsonHelper.h"

std::string JsonHelper::Dump(const nlohmann::ordered_json& j) {
  // Invalid UTF-8 in a name must not lose the whole save.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// Far beyond any record's shape; deeper text is hostile or damaged, and writing it back out (as
// a problem report does) would recurse once per level.
constexpr int kMaxDepth = 128;

// The deepest nesting of arrays and objects outside strings (a cheap pass before parsing).
int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest > kMaxDepth) break;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

nlohmann::ordered_json JsonHelper::ParseObject(std::string_view text) {
  // The parser takes a NUL for the end of the text and would drop whatever follows unnoticed.
  if (text.find('\0') != std::string_view::npos) throw JsonReadError("stored text holds a NUL byte");
  if (NestingDepth(text) > kMaxDepth)
    throw JsonReadError("stored text is nested deeper than " + std::to_string(kMaxDepth) + " levels");
  nlohmann::ordered_json j;
  try {
    j = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::exception& e) {
    // Not only syntax: a number beyond any double ("1e999999") is refused as out of range.
    throw JsonReadError(std::string("stored text is not JSON: ") + e.what());
  }
  if (!j.is_object())
    throw JsonReadError(std::string("stored text is not a JSON object but ") + j.type_name());
  return j;
}
