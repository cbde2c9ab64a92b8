#include "combat/WeaponTemplates.h"

#include <array>

#include "combat/Weapon.h"
#include "core/Constants.h"
#include "engine/assets/Assets.h"
#include "engine/physics/BoxCollider.h"

namespace {

constexpr const char* kPrefix = "Prefabs/Weapons/";

struct Shape {
  const char* kind;
  glm::vec3 size;
  glm::vec3 center;
};

// The space one swing sweeps, in the hand's frame. The hand sits to the unit's right, so each box
// reaches across the unit's front from its own body outwards: a unit as narrow as the character,
// pressed against the holder, is inside it. The axe and the pick also sweep down from the hand to
// the ground, so low rocks, gems and ore are in reach as well as trees.
constexpr std::array<Shape, 3> kShapes = {{
    {"Axe", {0.7f, 1.1f, 0.75f}, {-0.3f, -0.5f, 0.175f}},
    {"Sword", {0.7f, 0.3f, 0.9f}, {-0.3f, 0.0f, 0.25f}},
    {"Pick", {0.7f, 1.1f, 0.75f}, {-0.3f, -0.5f, 0.175f}},
}};

}  // namespace

std::shared_ptr<const engine::Template> WeaponTemplates::Find(const std::string& path) {
  if (auto registered = engine::Assets::Load<engine::Template>(path)) return registered;
  if (path.rfind(kPrefix, 0) != 0) return nullptr;
  const std::string kind = path.substr(std::string(kPrefix).size());
  for (const Shape& shape : kShapes) {
    if (kind != shape.kind) continue;
    auto made = std::make_shared<const engine::Template>(kind, [shape](engine::SceneObject& root) {
      root.SetTag(Constants::Tags::WEAPON);
      auto* box = root.AddComponent<engine::BoxCollider>();
      box->SetSize(shape.size);
      box->SetCenter(shape.center);
      box->SetTrigger(true);
      box->SetEnabled(false);  // opened by the attack swing
      root.AddComponent<Weapon>();
    });
    engine::Assets::Register<engine::Template>(path, made);
    return made;
  }
  return nullptr;
}
