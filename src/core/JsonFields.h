// Writing and lenient reading of record members: a member of the wrong type keeps its default
// and is reported to the active Collector, if any; null and missing members keep it silently.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/FloatDecimal.h"

class JsonFields {
 public:
  using Json = nlohmann::ordered_json;

  /// Gathers the problems met while reading, for as long as it lives (nesting restores the outer one).
  class Collector {
   public:
    explicit Collector(std::vector<std::string>* problems);
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

   private:
    std::vector<std::string>* previous_;
  };

  /// The JSON form of a member: enums as integers, floats by their shortest decimal form
  /// (non-finite ones as null), lists as arrays, records through their to_json.
  template <class T>
  static Json Write(const T& value) {
    if constexpr (std::is_enum_v<T>) {
      return Json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_same_v<T, float>) {
      if (!std::isfinite(value)) return Json(nullptr);
      return Json(FloatAsDecimalDouble(value));
    } else if constexpr (std::is_same_v<T, double>) {
      if (!std::isfinite(value)) return Json(nullptr);
      return Json(value);
    } else if constexpr (IsVector<T>::value) {
      Json array = Json::array();
      for (const auto& item : value) array.push_back(Write(item));
      return array;
    } else {
      return Json(value);
    }
  }

  /// Reads the member `name` of `object` into `out` when it is present and of a fitting type;
  /// false (and `out` untouched) when it is missing, null or does not fit.
  template <class T>
  static bool Member(const Json& object, const char* name, T& out) {
    if (!object.is_object()) return false;
    auto it = object.find(name);
    if (it == object.end()) return false;
    return Read(*it, out, name);
  }

  /// Reads `j` into `out`; false (and `out` untouched) when it does not fit. `where` names the
  /// member in the problem report.
  template <class T>
  static bool Read(const Json& j, T& out, const std::string& where) {
    if (j.is_null()) return false;
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) return Mismatch(where, "a boolean", j);
      out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
      std::underlying_type_t<T> raw{};
      if (!ReadInteger(j, raw, where)) return false;
      if constexpr (requires { IsKnownValue(static_cast<T>(raw)); }) {
        if (!IsKnownValue(static_cast<T>(raw))) return OutOfRange(where, j);
      }
      out = static_cast<T>(raw);
    } else if constexpr (std::is_integral_v<T>) {
      return ReadInteger(j, out, where);
    } else if constexpr (std::is_same_v<T, float>) {
      if (!j.is_number()) return Mismatch(where, "a number", j);
      if (!NarrowToFloat(j.get<double>(), out)) return OutOfRange(where, j);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!j.is_number()) return Mismatch(where, "a number", j);
      out = static_cast<T>(j.get<double>());
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) return Mismatch(where, "a text", j);
      out = j.get<std::string>();
    } else if constexpr (IsVector<T>::value) {
      if (!j.is_array()) return Mismatch(where, "an array", j);
      T items;
      items.reserve(j.size());
      for (std::size_t i = 0; i < j.size(); ++i) {
        typename T::value_type item{};
        if (Read(j[i], item, where + "[" + std::to_string(i) + "]")) {
          items.push_back(std::move(item));
        } else if constexpr (requires { item.unread; }) {
          // Matched by position: the place is kept, and its object keeps its own values.
          item.unread = decltype(item.unread)(~0u);
          items.push_back(std::move(item));
        }
        // Anything else that does not fit is left out (reported by Read unless null).
      }
      out = std::move(items);
    } else {
      if (!j.is_object()) return Mismatch(where, "an object", j);
      T record = out;
      try {
        from_json(j, record);
      } catch (const Unfit&) {
        return false;
      }
      out = std::move(record);
    }
    return true;
  }

  /// Adds a problem to the active Collector (dropped when there is none).
  static void Report(const std::string& problem);

  /// Thrown by a record's from_json when the record cannot be used at all: as an array item it
  /// is left out, as a member it keeps its default.
  struct Unfit {};

 private:
  template <class T>
  struct IsVector : std::false_type {};
  template <class T, class A>
  struct IsVector<std::vector<T, A>> : std::true_type {};

  static bool Mismatch(const std::string& where, const char* expected, const Json& got);

  // Whole numbers only (an integral float like 2.0 counts), and only within T's range.
  template <class T>
  static bool ReadInteger(const Json& j, T& out, const std::string& where) {
    if (j.is_number_unsigned()) {
      auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return OutOfRange(where, j);
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number_integer()) {
      auto v = j.get<std::int64_t>();
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        return OutOfRange(where, j);
      }
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number_float()) {
      double v = j.get<double>();
      // The bounds are powers of two, exact as doubles; max()+1 is excluded.
      double low = static_cast<double>(std::numeric_limits<T>::min());
      double high = -2.0 * static_cast<double>(std::numeric_limits<T>::min() / 2);
      if (std::trunc(v) != v) return Mismatch(where, "an integer", j);
      if (!(v >= low && v < high)) return OutOfRange(where, j);
      out = static_cast<T>(v);
      return true;
    }
    return Mismatch(where, "an integer", j);
  }

  static bool OutOfRange(const std::string& where, const Json& got);
  // The float nearest to `v`; false (and `out` untouched) when `v` rounds beyond the float range.
  static bool NarrowToFloat(double v, float& out);
};
