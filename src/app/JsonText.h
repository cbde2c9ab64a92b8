// A quick reader of JSON text into the same document the JSON library's own parser makes.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

/// Reads `text` into `out` with one pass over it and no copies of its tokens. Every document it
/// accepts is one the library's parser accepts, and `out` is then equal to what that parser makes
/// (the same kinds of numbers, the last of repeated keys). False (and `out` unspecified) for
/// anything it leaves to the library: errors of any kind, \u escapes, integers of 19 or more
/// digits, nesting deeper than 200; the caller then parses with the library, which says why.
bool ReadJsonQuickly(std::string_view text, nlohmann::json& out);
