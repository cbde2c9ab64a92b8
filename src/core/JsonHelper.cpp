// The stored JSON text of records.
#include "core/JsonHelper.h"

#include <unordered_set>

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
  // Member names of each object being read, innermost last: a name given twice keeps its first
  // value and is reported (a silent second value could hide damage).
  std::vector<std::unordered_set<std::string>> names;
  std::size_t open = 0;
  std::size_t duplicates = 0;
  std::string firstDuplicate;
  auto callback = [&](int, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json& parsed) {
    using Event = nlohmann::ordered_json::parse_event_t;
    if (event == Event::object_start) {
      if (open == names.size()) names.emplace_back();
      names[open++].clear();
    } else if (event == Event::object_end) {
      if (open > 0) --open;
    } else if (event == Event::key && open > 0) {
      if (!names[open - 1].insert(parsed.get_ref<const std::string&>()).second) {
        if (duplicates++ == 0) firstDuplicate = parsed.get_ref<const std::string&>().substr(0, 100);
        return false;
      }
    }
    return true;
  };
  nlohmann::ordered_json j;
  try {
    j = nlohmann::ordered_json::parse(text, callback);
  } catch (const nlohmann::ordered_json::exception& e) {
    // Not only syntax: a number beyond any double ("1e999999") is refused as out of range.
    throw JsonReadError(std::string("stored text is not JSON: ") + e.what());
  }
  if (!j.is_object())
    throw JsonReadError(std::string("stored text is not a JSON object but ") + j.type_name());
  if (duplicates > 0)
    JsonFields::Report("member '" + firstDuplicate + "' given twice; the first is kept" +
                       (duplicates > 1 ? " (" + std::to_string(duplicates) + " repeated members in all)" : ""));
  return j;
}
