/*
 * Keeps one process-wide table of axis values by name, created on first use.
 */
#include "engine/controls/InputAxes.h"

#include <unordered_map>

namespace engine {
namespace {
std::unordered_map<std::string, float>& Values() {
  static std::unordered_map<std::string, float> values;
  return values;
}
}  // namespace

float InputAxes::GetAxis(const std::string& name) {
  // Uses find because operator[] would add an entry for each unknown name read.
  auto it = Values().find(name);
  return it != Values().end() ? it->second : 0.0f;
}

void InputAxes::SetAxis(const std::string& name, float value) { Values()[name] = value; }

void InputAxes::Reset() { Values().clear(); }

}  // namespace engine
