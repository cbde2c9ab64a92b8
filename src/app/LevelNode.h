// A place in a level file: reads members with their JSON path, so every refusal names where.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

/// A level file that does not fit its schema; what() is "<place>: <what is wrong>".
class LevelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LevelNode {
 public:
  LevelNode(const nlohmann::json& value, std::string path) : value_(&value), path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  const nlohmann::json& Json() const { return *value_; }

  /// Throws LevelError naming this place.
  [[noreturn]] void Fail(const std::string& what) const;

  /// This node must be an object holding only the listed members (a typo is an error).
  const LevelNode& Expect(std::initializer_list<std::string_view> members) const;
  bool Has(std::string_view name) const;
  /// A required member.
  LevelNode operator[](std::string_view name) const;
  /// A member, or nothing when it is absent.
  std::optional<LevelNode> Optional(std::string_view name) const;

  std::string Text() const;
  bool Bool() const;
  /// An integer within [min, max].
  int Int(int min = INT32_MIN, int max = INT32_MAX) const;
  /// A finite number within [min, max].
  float Number(float min = -3.0e38f, float max = 3.0e38f) const;
  /// The elements of an array.
  std::vector<LevelNode> Items() const;
  /// One of `names`, as its index.
  int Choice(const std::vector<std::string>& names) const;

  // Optional members with defaults.
  std::string Text(std::string_view name, std::string fallback) const;
  bool Bool(std::string_view name, bool fallback) const;
  int Int(std::string_view name, int fallback, int min = INT32_MIN, int max = INT32_MAX) const;
  float Number(std::string_view name, float fallback, float min = -3.0e38f, float max = 3.0e38f) const;
  std::vector<LevelNode> Items(std::string_view name) const;

 private:
  void ExpectObject() const;
  std::string MemberPath(std::string_view name) const;

  const nlohmann::json* value_;
  std::string path_;
};

/// Parses a level file's text; a JSON syntax error names the byte where it happened.
nlohmann::json ParseLevelText(const std::string& text);
