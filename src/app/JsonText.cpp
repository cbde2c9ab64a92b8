// Level files are read at every start; the library's parser spends most of its time per byte on
// bookkeeping for its error messages. This reader handles what level files hold and hands anything
// else (above all every error) back to the library, so messages stay the library's.
#include "app/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace {

constexpr int kDeepest = 200;

class Reader {
 public:
  explicit Reader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool Document(nlohmann::json& out) {
    SkipSpace();
    if (!Value(out, 0)) return false;
    SkipSpace();
    return at_ == end_;
  }

 private:
  void SkipSpace() {
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool Literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
      return false;
    at_ += word.size();
    return true;
  }

  bool Value(nlohmann::json& out, int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{': return Object(out, depth + 1);
      case '[': return Array(out, depth + 1);
      case '"': {
        std::string text;
        if (!String(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't': out = true; return Literal("true");
      case 'f': out = false; return Literal("false");
      case 'n': out = nullptr; return Literal("null");
      default: return Number(out);
    }
  }

  // The items of an object or array up to `close`, separated by commas; `at_` is on the opening
  // bracket. `item` reads one item.
  template <typename Item>
  bool Items(char close, Item item) {
    ++at_;
    SkipSpace();
    if (at_ < end_ && *at_ == close) {
      ++at_;
      return true;
    }
    for (;;) {
      SkipSpace();
      if (!item()) return false;
      SkipSpace();
      if (at_ == end_) return false;
      if (*at_ == close) {
        ++at_;
        return true;
      }
      if (*at_++ != ',') return false;
    }
  }

  bool Object(nlohmann::json& out, int depth) {
    if (depth > kDeepest) return false;
    out = nlohmann::json::object();
    auto& members = out.get_ref<nlohmann::json::object_t&>();
    return Items('}', [&] {
      std::string key;
      if (at_ == end_ || *at_ != '"' || !String(key)) return false;
      SkipSpace();
      if (at_ == end_ || *at_ != ':') return false;
      ++at_;
      SkipSpace();
      // A repeated key keeps its last value, as with the library.
      return Value(members[std::move(key)], depth);
    });
  }

  bool Array(nlohmann::json& out, int depth) {
    if (depth > kDeepest) return false;
    out = nlohmann::json::array();
    auto& items = out.get_ref<nlohmann::json::array_t&>();
    return Items(']', [&] {
      items.emplace_back();
      return Value(items.back(), depth);
    });
  }

  // Bytes 0x80 and up must make well-formed UTF-8 (no overlong forms, no surrogates, nothing past
  // U+10FFFF), as the library requires. Returns the length of the sequence at `p`, 0 when invalid.
  std::size_t Utf8Length(const unsigned char* p) const {
    const auto left = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(end_) - p);
    auto in = [](unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; };
    const unsigned char c = p[0];
    if (in(c, 0xC2, 0xDF)) return left >= 2 && in(p[1], 0x80, 0xBF) ? 2 : 0;
    if (in(c, 0xE0, 0xEF)) {
      const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
      return left >= 3 && in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) ? 3 : 0;
    }
    if (in(c, 0xF0, 0xF4)) {
      const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
      return left >= 4 && in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) && in(p[3], 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
  }

  bool String(std::string& out) {
    ++at_;  // "
    const char* run = at_;  // bytes copied as they are, up to the next escape or the end
    while (at_ < end_) {
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        out.append(run, at_);
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const std::size_t length = Utf8Length(reinterpret_cast<const unsigned char*>(at_));
        if (length == 0) return false;
        at_ += length;
        continue;
      }
      if (c != '\\') {
        ++at_;
        continue;
      }
      out.append(run, at_);
      if (++at_ == end_) return false;
      switch (*at_) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: return false;  // \u (left to the library) or not an escape
      }
      run = ++at_;
    }
    return false;
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  bool Number(nlohmann::json& out) {
    const char* start = at_;
    const bool negative = at_ < end_ && *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_ || !Digit(*at_)) return false;
    if (*at_ == '0') {
      ++at_;
    } else {
      while (at_ < end_ && Digit(*at_)) ++at_;
    }
    const char* digitsEnd = at_;
    bool whole = true;
    if (at_ < end_ && *at_ == '.') {
      whole = false;
      ++at_;
      if (at_ == end_ || !Digit(*at_)) return false;
      while (at_ < end_ && Digit(*at_)) ++at_;
    }
    if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
      whole = false;
      ++at_;
      if (at_ < end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !Digit(*at_)) return false;
      while (at_ < end_ && Digit(*at_)) ++at_;
    }
    if (whole) {
      const char* digits = start + (negative ? 1 : 0);
      if (digitsEnd - digits > 18) return false;  // might not fit: the library decides
      std::uint64_t value = 0;
      for (const char* p = digits; p < digitsEnd; ++p) value = value * 10 + static_cast<std::uint64_t>(*p - '0');
      // As the library makes them: unsigned unless there is a minus sign (also on "-0").
      if (negative)
        out = -static_cast<std::int64_t>(value);
      else
        out = value;
      return true;
    }
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(start, at_, value);
    if (ec != std::errc() || ptr != at_ || !std::isfinite(value)) return false;  // out of range: the library says so
    out = value;
    return true;
  }

  const char* at_;
  const char* end_;
};

}  // namespace

bool ReadJsonQuickly(std::string_view text, nlohmann::json& out) { return Reader(text).Document(out); }
