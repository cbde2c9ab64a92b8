// The canonical text of a level document.
#include "app/LevelWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::json;

// Where a value sits, with list entries written "[]": "holders[].candidates[]".
struct Order {
  std::string_view place;
  std::vector<std::string_view> members;
};

// The documented member order of every kind of object a level holds.
const std::vector<Order> kOrders = {
    {"", {"scene", "generator", "planet", "hiddenTiles", "holders", "sources", "player", "craftMachines",
          "npcs", "enemies", "water", "analytics"}},
    {"generator", {"seed", "subSeed", "size"}},
    {"planet", {"detailLevel", "planetScale", "groupColors", "tileColliders", "tiles"}},
    {"planet.tiles[]", {"tile", "group", "height", "walkable", "pathCost"}},
    {"hiddenTiles[]", {"tile", "freq"}},
    {"holders[]", {"tile", "candidates"}},
    {"holders[].candidates[]", {"nextTile", "requiredTiles", "conditions"}},
    {"sources[]", {"tile", "resource", "model", "capacity", "level", "replenishmentTime", "haptic", "hitEffect"}},
    {"sources[].haptic", {"amplitude", "freq", "duration"}},
    {"sources[].hitEffect", {"particles", "color", "flash", "shake", "offsetY"}},
    {"player", {"tile", "bodyRadius"}},
    {"craftMachines[]", {"name", "kind", "tile", "radius", "parts", "sizeCollectForAnimation", "time",
                         "minimumPercentage", "valueOutputResourceByAds", "input", "output", "levels", "animation",
                         "camera"}},
    {"craftMachines[].animation", {"motion", "strokes"}},
    {"craftMachines[].camera", {"distance", "pitch", "blendTime"}},
    {"craftMachines[].levels[]", {"time", "input", "output"}},
    {"craftMachines[].levels[].output[]", {"weapon", "level"}},
    {"npcs[]", {"name", "kind", "tile", "radius", "conditions", "payout", "camera"}},
    {"npcs[].camera", {"distance", "pitch", "blendTime"}},
    {"enemies[]", {"name", "tile", "weaponLevel", "watchRadius", "fullHP", "reviveTime", "bodyRadius", "hitEffect"}},
    {"enemies[].hitEffect", {"particles", "color", "flash"}},
    {"water[]", {"tile", "radius"}},
    {"analytics", {"timer", "progress", "tutorial", "fps", "reviews"}},
    {"analytics.tutorial", {"firstOpenTile", "climberTile", "woodTarget"}},
};

// Exchange rates, conditions and payouts, wherever they stand.
const std::vector<std::string_view> kAmountOrder = {"resource", "amount"};

// Places are matched by their exact text. One without an entry in kOrders, such as
// "holders[].candidates[].conditions[]", gets the resource and amount order, and so does an object
// the writer knows nothing about.
const std::vector<std::string_view>& MembersAt(std::string_view place) {
  for (const Order& order : kOrders)
    if (order.place == place) return order.members;
  return kAmountOrder;
}

// The members of an object in writing order: the documented ones first, then the rest by name
// (the json object already keeps its keys sorted).
std::vector<std::pair<std::string_view, const Json*>> Ordered(const Json& object, std::string_view place) {
  // The names and pointers borrow from the object and from kOrders, so the result must not outlive
  // the object. With the amount order, the keys amount, note, resource come out as resource,
  // amount, note.
  std::vector<std::pair<std::string_view, const Json*>> members;
  const auto& known = MembersAt(place);
  for (std::string_view name : known) {
    auto it = object.find(name);
    if (it != object.end()) members.emplace_back(name, &*it);
  }
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) members.emplace_back(key, &value);
  }
  return members;
}

// The top level has an empty place, so its members carry no leading dot: "planet" first, then
// "planet.tiles". The "[]" for list entries is added by the callers.
std::string Child(std::string_view place, std::string_view member) {
  return place.empty() ? std::string(member) : std::string(place) + "." + std::string(member);
}

void WriteNumber(std::string& out, const Json& value) {
  // Asked before is_number_integer, which is true for unsigned values as well. The other way
  // round, a value above the signed 64-bit range would be written as a negative number.
  if (value.is_number_unsigned()) {
    out += std::to_string(value.get<std::uint64_t>());
    return;
  }
  if (value.is_number_integer()) {
    out += std::to_string(value.get<std::int64_t>());
    return;
  }
  const double number = value.get<double>();
  // to_chars would spell these "inf" or "nan", which no JSON parser has to accept.
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the conversion cannot run out of room and its error code is not looked at.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // 3.0 arrives here as "3" and gets its ".0" below, while 0.5 and 1e+30 already show that they
  // are not whole numbers.
  out += text;
  // A fraction must read back as a fraction: the loader tells whole numbers apart.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void WriteString(std::string& out, const std::string& text) {
  // Text outside ASCII is kept as it is instead of being escaped. With the replace handler, bytes
  // that are not valid UTF-8 become the replacement character, where the default handler would
  // throw.
  out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Everything on one line: {"tile": 3, "group": 1}.
void WriteInline(std::string& out, const Json& value, std::string_view place) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [name, member] : Ordered(value, place)) {
        if (!first) out += ", ";
        first = false;
        WriteString(out, std::string(name));
        out += ": ";
        WriteInline(out, *member, Child(place, name));
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      // All entries share one place without their index, which is what lets a single row of
      // kOrders serve the whole list.
      const std::string entry = std::string(place) + "[]";
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) out += ", ";
        WriteInline(out, value[i], entry);
      }
      out += ']';
      break;
    }
    case Json::value_t::string: WriteString(out, value.get<std::string>()); break;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: WriteNumber(out, value); break;
    default: out += "null"; break;
  }
}

// WriteValue asks this and EntryPerLine only for places it reaches itself. Once a value has gone
// to WriteInline, everything below it stays on that line, so adding a place nested inside a list
// entry here would change nothing.
bool ObjectPerLine(std::string_view place) { return place.empty() || place == "planet" || place == "analytics"; }

bool EntryPerLine(std::string_view place) {
  return place == "planet.tiles" || place == "holders" || place == "sources" || place == "craftMachines" ||
         place == "npcs" || place == "enemies" || place == "water";
}

void WriteValue(std::string& out, const Json& value, std::string_view place, int depth) {
  // The opening bracket follows the member's name, so this indent serves the closing one. For
  // "planet.tiles" at depth 2, entries start after 6 spaces and the "]" after 4.
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  const std::string inner(static_cast<std::size_t>(depth + 1) * 2, ' ');
  // An empty object or list skips both layouts and comes out inline as {} or [], without a blank
  // pair of lines.
  if (value.is_object() && !value.empty() && ObjectPerLine(place)) {
    out += "{\n";
    const auto members = Ordered(value, place);
    for (std::size_t i = 0; i < members.size(); ++i) {
      out += inner;
      WriteString(out, std::string(members[i].first));
      out += ": ";
      WriteValue(out, *members[i].second, Child(place, members[i].first), depth + 1);
      out += i + 1 < members.size() ? ",\n" : "\n";
    }
    out += indent + "}";
  } else if (value.is_array() && !value.empty() && EntryPerLine(place)) {
    out += "[\n";
    const std::string entry = std::string(place) + "[]";
    for (std::size_t i = 0; i < value.size(); ++i) {
      out += inner;
      WriteInline(out, value[i], entry);
      out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out += indent + "]";
  } else {
    WriteInline(out, value, place);
  }
}

}  // namespace

std::string WriteLevelText(const nlohmann::json& level) {
  std::string out;
  // The empty place selects the first row of kOrders and the one-member-per-line layout.
  WriteValue(out, level, "", 0);
  out += '\n';
  return out;
}
