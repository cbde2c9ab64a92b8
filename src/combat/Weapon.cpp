/*
 * Turns contacts of the hit trigger into events: the touched object's tag selects an entity kind,
 * and subscribers get the matching Entity. What a hit does is left to them.
 */
#include "combat/Weapon.h"

#include "core/Constants.h"
#include "engine/physics/BoxCollider.h"

void Weapon::Init(WeaponType type, int newLevel) {
  weaponType = type;
  level = newLevel;
}

void Weapon::EnableCollider() {
  if (collider) collider->SetEnabled(true);
}

void Weapon::DisableCollider() {
  if (collider) collider->SetEnabled(false);
}

bool Weapon::Visibility() const { return Object().ActiveSelf(); }

void Weapon::SetVisibility(bool visible) { Object().SetActive(visible); }

// Looks only at the object's own components, not its children, and returns the first match; the
// caller does not own the pointer.
Entity* Weapon::FindEntity(const engine::SceneObject& object, EntityType type) {
  for (const auto& component : object.Components()) {
    auto* entity = dynamic_cast<Entity*>(component.get());
    if (entity && entity->GetEntityType() == type) return entity;
  }
  return nullptr;
}

void Weapon::OnCreate() { collider = GetComponent<engine::Collider>(); }

// A box collider takes precedence over whichever collider OnCreate found.
void Weapon::OnStart() {
  if (auto* box = GetComponent<engine::BoxCollider>()) collider = box;
}

void Weapon::OnTriggerEnter(engine::Collider& other) {
  const std::string& tag = other.Object().Tag();
  EntityType type;
  if (tag == Constants::Tags::RESOURCE) type = EntityType::Resource;
  else if (tag == Constants::Tags::ENEMY) type = EntityType::Enemy;
  else if (tag == Constants::Tags::PLAYER) type = EntityType::Player;
  else return;
  Entity* entity = FindEntity(other.Object(), type);
  if (entity && !OnDamageEntity.Empty()) OnDamageEntity.Raise(*entity);
}
