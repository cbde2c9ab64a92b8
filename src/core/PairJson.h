// JSON form of Pair: {"key":K,"value":V}, members in that order.
#pragma once

#include <nlohmann/json.hpp>

#include "core/JsonFields.h"
#include "core/Pair.h"

template <class K, class V>
void to_json(nlohmann::ordered_json& j, const Pair<K, V>& pair) {
  j = nlohmann::ordered_json::object();
  j["key"] = JsonFields::Write(pair.key);
  j["value"] = JsonFields::Write(pair.value);
}

template <class K, class V>
void from_json(const nlohmann::ordered_json& j, Pair<K, V>& pair) {
  JsonFields::Member(j, "key", pair.key);
  JsonFields::Member(j, "value", pair.value);
}
