// A place in a level file: reads members with their JSON path, so every refusal names where.
#include "app/LevelNode.h"

#include <charconv>
#include <cmath>

#include "app/JsonText.h"

namespace {

// Wraps a JSON value and its path so that a level can be read strictly, with errors that name the
// place. Members and elements are reached through operator[], Optional and Items, which hand out
// child nodes with a longer path, and the typed readers then check kind and range before
// converting. A failed check ends in Fail, which throws LevelError. Nodes hold only a pointer to
// the JSON, so the parsed document must outlive them and stay unchanged while they are in use.
// ParseLevelText produces that document from the file's text.
std::string KindOf(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a text";
    case nlohmann::json::value_t::boolean: return "true or false";
    case nlohmann::json::value_t::null: return "null";
    default: return "a number";
  }
}

/// A range end as a level's author wrote it: 0.02, not the float's long double expansion; whole
/// numbers keep one decimal (1000.0).
std::string Bound(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace

// An empty path marks the root of the document. A nested node gives a message such as
// "npcs[0].radius: expected a number, found a text".
void LevelNode::Fail(const std::string& what) const {
  throw LevelError((path_.empty() ? std::string("the top level") : path_) + ": " + what);
}

// Members of the root get no leading dot: "npcs" at the top, then "npcs[0].tile" further down.
std::string LevelNode::MemberPath(std::string_view name) const {
  if (path_.empty()) return std::string(name);
  // One allocation: every member read of a level makes one of these.
  std::string path;
  // The extra 1 is the dot, so the appends below never have to grow the string.
  path.reserve(path_.size() + 1 + name.size());
  path.append(path_).append(1, '.').append(name);
  return path;
}

void LevelNode::ExpectObject() const {
  if (!value_->is_object()) Fail("expected an object, found " + KindOf(*value_));
}

// Checks only for members that should not be there; a missing one is noticed when operator[] asks
// for it. Returns the node itself so that calls can be chained.
const LevelNode& LevelNode::Expect(std::initializer_list<std::string_view> members) const {
  ExpectObject();
  for (const auto& [key, value] : value_->items()) {
    bool known = false;
    for (std::string_view m : members) known = known || m == key;
    // A temporary node for the offending member makes the message point at it, as in
    // "npcs[0].raduis: unknown member", and not at the object around it.
    if (!known) LevelNode(value, MemberPath(key)).Fail("unknown member");
  }
  return *this;
}

// Answers false for a value that is not an object, where Optional and operator[] would fail.
bool LevelNode::Has(std::string_view name) const {
  return value_->is_object() && value_->contains(name);
}

LevelNode LevelNode::operator[](std::string_view name) const {
  ExpectObject();
  auto it = value_->find(name);
  // Fails at the parent's path, since an absent member has no place of its own.
  if (it == value_->end()) Fail("missing member '" + std::string(name) + "'");
  return LevelNode(*it, MemberPath(name));
}

// Only absence gives nullopt. A member written as null still yields a node, so a typed read of it
// fails and no default is used.
std::optional<LevelNode> LevelNode::Optional(std::string_view name) const {
  ExpectObject();
  auto it = value_->find(name);
  if (it == value_->end()) return std::nullopt;
  return LevelNode(*it, MemberPath(name));
}

std::string LevelNode::Text() const {
  if (!value_->is_string()) Fail("expected a text, found " + KindOf(*value_));
  return value_->get<std::string>();
}

bool LevelNode::Bool() const {
  if (!value_->is_boolean()) Fail("expected true or false, found " + KindOf(*value_));
  return value_->get<bool>();
}

// The JSON library keeps 5.0 as a floating value, so it is refused just like 0.5; only numbers
// stored as integers get past the first check.
int LevelNode::Int(int min, int max) const {
  if (value_->is_number_float()) {
    // Name the fraction itself: "found a number" would not tell what is wrong with 0.5.
    const std::string range = min == INT32_MIN && max == INT32_MAX
                                  ? std::string()
                                  : " from " + std::to_string(min) + " to " + std::to_string(max);
    Fail("expected a whole number" + range + ", found " + value_->dump());
  }
  if (!value_->is_number_integer()) Fail("expected a whole number, found " + KindOf(*value_));
  const auto wide = value_->get<std::int64_t>();
  // An unsigned value above INT64_MAX wraps when read as int64: 18446744073709551615 would arrive
  // as -1 and could pass the range test below. Hence this check on the unsigned value first.
  if (value_->is_number_unsigned() && value_->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    Fail("the number is too large");
  // The comparison is made in 64 bits, so a value such as 3000000000 is caught here, before the
  // cast to int could change it.
  if (wide < min || wide > max)
    Fail("expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", found " +
         std::to_string(wide));
  return static_cast<int>(wide);
}

float LevelNode::Number(float min, float max) const {
  if (!value_->is_number()) Fail("expected a number, found " + KindOf(*value_));
  const double value = value_->get<double>();
  // The range is tested on the double, before narrowing, so a number too big for a float is
  // refused and does not turn into infinity. NaN needs the isfinite test because both comparisons
  // are false for it.
  if (!std::isfinite(value) || value < min || value > max) {
    std::string shown = value_->dump();
    Fail("expected a number from " + Bound(min) + " to " + Bound(max) + ", found " + shown);
  }
  return static_cast<float>(value);
}

std::vector<LevelNode> LevelNode::Items() const {
  if (!value_->is_array()) Fail("expected an array, found " + KindOf(*value_));
  std::vector<LevelNode> items;
  items.reserve(value_->size());
  // Room for the 20 digits of the largest 64-bit index.
  char index[24];
  for (std::size_t i = 0; i < value_->size(); ++i) {
    const auto end = std::to_chars(index, index + sizeof index, i).ptr;
    std::string path;
    path.reserve(path_.size() + static_cast<std::size_t>(end - index) + 2);
    path.append(path_).append(1, '[').append(index, end).append(1, ']');
    items.emplace_back((*value_)[i], std::move(path));
  }
  return items;
}

// Matches the exact spelling, including case. Callers use the returned index to pick a kind, so
// the order of `names` is part of their logic.
int LevelNode::Choice(const std::vector<std::string>& names) const {
  const std::string text = Text();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == text) return static_cast<int>(i);
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  Fail("'" + text + "' is not one of " + list);
}

std::string LevelNode::Text(std::string_view name, std::string fallback) const {
  auto node = Optional(name);
  return node ? node->Text() : std::move(fallback);
}

bool LevelNode::Bool(std::string_view name, bool fallback) const {
  auto node = Optional(name);
  return node ? node->Bool() : fallback;
}

// The range applies only to a value that is present; the fallback is returned unchecked.
int LevelNode::Int(std::string_view name, int fallback, int min, int max) const {
  auto node = Optional(name);
  return node ? node->Int(min, max) : fallback;
}

float LevelNode::Number(std::string_view name, float fallback, float min, float max) const {
  auto node = Optional(name);
  return node ? node->Number(min, max) : fallback;
}

// An absent array reads as an empty one, so callers can loop without asking first.
std::vector<LevelNode> LevelNode::Items(std::string_view name) const {
  auto node = Optional(name);
  return node ? node->Items() : std::vector<LevelNode>{};
}

nlohmann::json ParseLevelText(const std::string& text) {
  nlohmann::json quick;
  // When the quick reader gives up, the library parses the same text from the start, and its
  // exceptions supply the error details.
  if (ReadJsonQuickly(text, quick)) return quick;
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw LevelError("byte " + std::to_string(e.byte) + ": not valid JSON");
  } catch (const nlohmann::json::exception&) {
    // A number beyond any double ("1e999") is refused as out of range.
    throw LevelError("not valid JSON: a number is out of range");
  }
}
