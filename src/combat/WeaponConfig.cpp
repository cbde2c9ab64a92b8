/*
 * Reads how a weapon is held from JSON and keeps the result in the asset registry. Load tries the
 * registry, then the asset text, and registers what Parse returns, so a good config is parsed
 * once. Parse reports bad text by exception; Load logs it and returns nullptr.
 */
#include "combat/WeaponConfig.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "combat/WeaponTemplates.h"
#include "core/Constants.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"

namespace {

// A missing key gives zeros, while a value that is not an array of three throws. A non-number
// inside the array throws the json library's own exception, which Parse converts.
glm::vec3 ReadVector(const nlohmann::json& j, const char* key) {
  if (!j.contains(key)) return glm::vec3(0.0f);
  const auto& v = j.at(key);
  if (!v.is_array() || v.size() != 3) throw std::invalid_argument(std::string(key) + " must hold three numbers");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

}  // namespace

std::string WeaponConfig::PathFor(WeaponType type, int level) {
  return Constants::Paths::WEAPON_CONFIGS + "/" + WeaponTypeName(type) + "_" + std::to_string(level);
}

std::shared_ptr<const WeaponConfig> WeaponConfig::Parse(const std::string& text) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw std::invalid_argument(e.what());
  }
  if (!j.is_object()) throw std::invalid_argument("a weapon config is an object");
  auto config = std::make_shared<WeaponConfig>();
  try {
    const std::string weaponPath = j.value("weapon", std::string());
    config->weapon = WeaponTemplates::Find(weaponPath);
    if (!config->weapon) throw std::invalid_argument("no weapon template \"" + weaponPath + "\"");
    if (j.contains("icon")) config->icon = engine::Assets::Load<engine::Sprite>(j.at("icon").get<std::string>());
    config->position = ReadVector(j, "position");
    config->rotation = ReadVector(j, "rotation");
  } catch (const nlohmann::json::exception& e) {
    // Load catches only std::invalid_argument, so a json error, such as an icon that is not a
    // string, would escape it without this conversion.
    throw std::invalid_argument(e.what());
  }
  return config;
}

std::shared_ptr<const WeaponConfig> WeaponConfig::Load(const std::string& path) {
  if (auto registered = engine::Assets::Load<WeaponConfig>(path)) return registered;
  auto text = engine::Assets::ReadText(path);
  if (!text) return nullptr;
  try {
    auto config = Parse(*text);
    engine::Assets::Register<WeaponConfig>(path, config);
    return config;
  } catch (const std::invalid_argument& e) {
    engine::Log::Error("Weapon config " + path + ": " + e.what());
    // Nothing is registered on failure, so the next call reads the text again.
    return nullptr;
  }
}
