// The character's side of hits: which tool works which source, and what a connecting hit does.
#include "core/Resource.h"
#include "engine/services/SoundService.h"
#include "player/Player.h"

// New resource kinds fall to the axe unless they are listed here, and HandleDamageEntity then
// accepts hits on them with the axe alone.
WeaponType Player::GetWeaponByResourceType(ResourceType type) {
  switch (type) {
    case ResourceType::Stone:
    case ResourceType::BlueGem:
    case ResourceType::RedGem:
    case ResourceType::GreenGem:
      return WeaponType::Pick;
    default:
      return WeaponType::Axe;
  }
}

void Player::TakeWeapon(WeaponType weaponType) {
  const int level = inventory->GetWeaponLevelByType(weaponType).Value();
  if (level <= 0 || !weaponSwitcher) return;
  if (Weapon* weapon = weaponSwitcher->SetWeapon(weaponType, level)) {
    const auto handler = Weapon::EntityCallback::Bind(this, &Player::HandleDamageEntity);
    // Taking the same weapon again would otherwise add a second subscription, and each hit would
    // count twice.
    weapon->UnsubscribeOnDamageEntity(handler);
    weapon->SubscribeOnDamageEntity(handler);
  }
}

// Enemies take the hit from any held weapon. A source yields only to its matching tool, so a sword
// touching stone does nothing.
void Player::HandleDamageEntity(Entity& entity) {
  Weapon* held = weaponSwitcher ? weaponSwitcher->CurrentWeapon() : nullptr;
  if (!held) return;
  switch (entity.GetEntityType()) {
    case EntityType::Enemy:
      entity.TakeHit(*held);
      break;
    case EntityType::Resource: {
      auto* source = dynamic_cast<Resource*>(&entity);
      if (!source) return;
      const ResourceType type = source->GetResourceType();
      if (GetWeaponByResourceType(type) != held->GetWeaponType()) return;
      // The source decides the yield: a return of 2 adds two units of its kind, while 0 adds
      // nothing and stays silent.
      const int gained = entity.TakeHit(*held);
      inventory->AddResourceByType(type, gained);
      if (gained > 0)
        engine::SoundService::Current().Play(held->GetWeaponType() == WeaponType::Axe ? engine::SoundEffect::Chop
                                                                                     : engine::SoundEffect::Mine);
      break;
    }
    // Players do not hurt each other or themselves.
    case EntityType::Player:
      break;
  }
}
