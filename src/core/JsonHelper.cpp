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

using Json = nlohmann::ordered_json;

// Builds the parsed value in one pass, in time linear in the text: of a member name given twice
// in one object the first value is kept and the repeat counted (the library's own builders take
// the last one silently, and its filtering builder is quadratic in the length of arrays).
class FirstWins : public nlohmann::json_sax<Json> {
 public:
  Json root;
  std::size_t duplicates = 0;
  std::string firstDuplicate;

  bool null() override { return Add(Json(nullptr)); }
  bool boolean(bool v) override { return Add(Json(v)); }
  bool number_integer(number_integer_t v) override { return Add(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Add(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Add(Json(v)); }
  bool string(string_t& v) override { return Add(Json(std::move(v))); }
  bool binary(binary_t& v) override { return Add(Json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override {
    if (skipping_) return true;
    if (!frames_.back().names.insert(name).second) {
      if (duplicates++ == 0) firstDuplicate = name.substr(0, 100);
      skipNext_ = true;
      return true;
    }
    key_ = std::move(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override { throw e; }

 private:
  struct Frame {
    Json* value;
    std::unordered_set<std::string> names;
  };

  // Places `v` where the parser stands; null when it is being skipped.
  Json* Place(Json&& v) {
    if (skipping_) return nullptr;
    if (skipNext_) {
      skipNext_ = false;
      return nullptr;
    }
    if (frames_.empty()) {
      root = std::move(v);
      return &root;
    }
    Json& parent = *frames_.back().value;
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    // The name is known to be new: appended without the map's own linear search.
    auto& members = parent.get_ref<Json::object_t&>();
    members.emplace_back(std::move(key_), std::move(v));
    return &members.back().second;
  }
  bool Add(Json&& v) {
    Place(std::move(v));
    return true;
  }
  bool Open(Json&& v) {
    if (skipping_ || skipNext_) {
      skipNext_ = false;
      ++skipping_;
      return true;
    }
    frames_.push_back(Frame{Place(std::move(v)), {}});
    return true;
  }
  bool Close() {
    if (skipping_) {
      --skipping_;
      return true;
    }
    frames_.pop_back();
    return true;
  }

  std::vector<Frame> frames_;
  std::string key_;
  bool skipNext_ = false;  // the next value belongs to a repeated name
  int skipping_ = 0;       // depth inside a skipped value
};

}  // namespace

nlohmann::ordered_json JsonHelper::ParseObject(std::string_view text) {
  // The parser takes a NUL for the end of the text and would drop whatever follows unnoticed.
  if (text.find('\0') != std::string_view::npos) throw JsonReadError("stored text holds a NUL byte");
  if (NestingDepth(text) > kMaxDepth)
    throw JsonReadError("stored text is nested deeper than " + std::to_string(kMaxDepth) + " levels");
  FirstWins builder;
  try {
    nlohmann::ordered_json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const nlohmann::ordered_json::exception& e) {
    // Not only syntax: a number beyond any double ("1e999999") is refused as out of range.
    throw JsonReadError(std::string("stored text is not JSON: ") + e.what());
  }
  nlohmann::ordered_json j = std::move(builder.root);
  if (!j.is_object())
    throw JsonReadError(std::string("stored text is not a JSON object but ") + j.type_name());
  if (builder.duplicates > 0)
    JsonFields::Report("member '" + builder.firstDuplicate + "' given twice; the first is kept" +
                       (builder.duplicates > 1 ? " (" + std::to_string(builder.duplicates) + " repeated members in all)"
                                               : ""));
  return j;
}
