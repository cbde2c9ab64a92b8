// The stored JSON text of records: compact, members in declaration order, arrays wrapped as
// {"Items":[...]} because a bare array cannot be a top-level value.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/JsonFields.h"

/// Stored text that is not JSON at all, or not an object at the top.
class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonHelper {
 public:
  /// The top-level record of a stored array.
  template <class T>
  struct Wrapper {
    std::vector<T> Items;

    friend void to_json(nlohmann::ordered_json& j, const Wrapper& wrapper) {
      j = nlohmann::ordered_json::object();
      j["Items"] = JsonFields::Write(wrapper.Items);
    }
    // Anything but an array under "Items" leaves what was stored unknown: the whole text is refused.
    friend void from_json(const nlohmann::ordered_json& j, Wrapper& wrapper) {
      auto it = j.find("Items");
      if (it == j.end() || !it->is_array())
        throw JsonReadError(std::string("stored text is not an object with an \"Items\" array") +
                            (it == j.end() ? "" : std::string(", \"Items\" is ") + it->type_name()));
      JsonFields::Read(*it, wrapper.Items, "Items");
    }
  };

  /// Wraps and writes an array of records or texts: {"Items":[...]}.
  template <class T>
  static std::string ToJson(const std::vector<T>& items) {
    return ToJsonRecord(Wrapper<T>{items});
  }

  /// Reads a wrapped array; empty text gives no items. Items and members that do not fit are
  /// skipped and described in `problems` when given. Throws JsonReadError when the text is not a
  /// JSON object with an "Items" array.
  template <class T>
  static std::vector<T> FromJson(std::string_view text, std::vector<std::string>* problems = nullptr) {
    std::optional<Wrapper<T>> wrapper = FromJsonRecord<Wrapper<T>>(text, problems);
    if (!wrapper) return {};
    return std::move(wrapper->Items);
  }

  /// Writes one record, not wrapped.
  template <class T>
  static std::string ToJsonRecord(const T& record) {
    return Dump(JsonFields::Write(record));
  }

  /// Reads one record: empty text gives none; missing members keep their defaults, unknown ones
  /// are ignored, members that do not fit are skipped (and described in `problems`); of a member
  /// given twice the first is kept and the second reported. Throws
  /// JsonReadError when the text is not a JSON object.
  template <class T>
  static std::optional<T> FromJsonRecord(std::string_view text, std::vector<std::string>* problems = nullptr) {
    if (text.empty()) return std::nullopt;
    JsonFields::Collector collect(problems);
    nlohmann::ordered_json j = ParseObject(text);
    T record{};
    try {
      from_json(j, record);
    } catch (const JsonFields::Unfit&) {
      return T{};  // a record that cannot be used in part is read as a new one
    }
    return record;
  }

 private:
  static std::string Dump(const nlohmann::ordered_json& j);
  static nlohmann::ordered_json ParseObject(std::string_view text);
};
