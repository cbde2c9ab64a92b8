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

// Half a pair is no pair: a missing or damaged key or value leaves the whole pair out.
template <class K, class V>
void from_json(const nlohmann::ordered_json& j, Pair<K, V>& pair) {
  const bool key = JsonFields::Member(j, "key", pair.key);
  const bool value = JsonFields::Member(j, "value", pair.value);
  if (key && value) return;
  if (!j.contains(key ? "value" : "key") || j[key ? "value" : "key"].is_null())
    JsonFields::Report(std::string("pair without a ") + (key ? "value" : "key") + "; it is left out");
  throw JsonFields::Unfit{};
}
