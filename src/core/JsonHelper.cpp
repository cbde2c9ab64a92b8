// The stored JSON text of records.
#include "core/JsonHelper.h"

std::string JsonHelper::Dump(const nlohmann::ordered_json& j) {
  // Invalid UTF-8 in a name must not lose the whole save.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json JsonHelper::ParseObject(std::string_view text) {
  nlohmann::ordered_json j;
  try {
    j = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::parse_error& e) {
    throw JsonReadError(std::string("stored text is not JSON: ") + e.what());
  }
  if (!j.is_object())
    throw JsonReadError(std::string("stored text is not a JSON object but ") + j.type_name());
  return j;
}
