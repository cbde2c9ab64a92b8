// A plain key/value record: inventory entries, tool levels and craft tariffs.
#pragma once

#include <utility>

template <class K, class V>
struct Pair {
  K key{};
  V value{};

  Pair() = default;
  Pair(K k, V v) : key(std::move(k)), value(std::move(v)) {}

  bool operator==(const Pair&) const = default;
};
