// The character's locator zone: what it does with whatever comes near, by the other's tag.
#include "player/Player.h"

// The reactions to resources, enemies, input places, NPCs, craft stations and water are added
// here with the character's interactions; until then the zone only reports.
void Player::LocatorOnTriggerEnter(engine::Collider& /*other*/) {}

void Player::LocatorOnTriggerExit(engine::Collider& /*other*/) {}
