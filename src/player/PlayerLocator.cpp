// The character's locator zone: what it does with whatever comes near, by the other's tag.
#include <algorithm>
#include <string>

#include "core/Constants.h"
#include "core/Resource.h"
#include "engine/log/Log.h"
#include "opening/InputPlace.h"
#include "player/Player.h"

namespace {

using ColliderList = std::vector<engine::Ref<engine::Collider>>;

/// Removes the first entry that is `collider`, as a list removal by value does.
void RemoveFirst(ColliderList& list, const engine::Collider& collider) {
  // Entries whose collider is gone read empty and never match, so they stay in the list. A
  // collider entered twice loses one entry per exit.
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const engine::Ref<engine::Collider>& ref) { return ref.Get() == &collider; });
  if (it != list.end()) list.erase(it);
}

// Reports an object whose tag promises a component it does not carry; the callers then skip it.
void SceneError(const engine::Collider& other, const std::string& tag, const std::string& lacks) {
  engine::Log::Error("Player: " + other.Object().Name() + " is tagged " + tag + " but has no " + lacks);
}

}  // namespace

void Player::LocatorOnTriggerEnter(engine::Collider& other) {
  const std::string& tag = other.Object().Tag();
  if (tag.empty()) return;
  // Tested ahead of the swimming check, so water colliders are still handled while the character
  // is already in water.
  if (tag == Constants::Tags::WATER) {
    HandleEnterWater(other);
    return;
  }
  // Swimming, the character takes nothing new up; what it holds stays in hand.
  if (unitMovement && unitMovement->InWater()) return;
  if (tag == Constants::Tags::RESOURCE) {
    HandleEnterResource(other);
  } else if (tag == Constants::Tags::ENEMY) {
    HandleEnterEnemy(other);
  } else if (tag == Constants::Tags::NPC) {
    HandleEnterNps(other);
  } else if (tag == Constants::Tags::WATCHER_ENEMY) {
    HandleEnterWatcherEnemy(other);
  } else if (tag == Constants::Tags::CRAFT_STATION) {
    HandleEnterWeaponCraftStation(other);
  } else if (tag == Constants::Tags::INPUT_PLACE) {
    InputPlace* place = other.GetComponent<InputPlace>();
    if (!place) {
      SceneError(other, tag, "input place");
      return;
    }
    HandleEnterInInputPlace(*place);
  }
}

// Unlike entering, leaving has no swimming check: things noted before the character went into the
// water must still come off their lists.
void Player::LocatorOnTriggerExit(engine::Collider& other) {
  const std::string& tag = other.Object().Tag();
  if (tag == Constants::Tags::RESOURCE) {
    HandleExitResource(other);
  } else if (tag == Constants::Tags::ENEMY) {
    HandleExitEnemy(other);
  } else if (tag == Constants::Tags::NPC) {
    HandleExitNpc(other);
  } else if (tag == Constants::Tags::WATER) {
    HandleExitWater(other);
  } else if (tag == Constants::Tags::CRAFT_STATION) {
    HandleExitCraftStation(other);
  } else if (tag == Constants::Tags::WATCHER_ENEMY) {
    HandleExitWatcherEnemy(other);
  } else if (tag == Constants::Tags::INPUT_PLACE) {
    // The running delivery routines read this flag on each tick and end themselves, so nothing has
    // to be stopped here.
    isInInputPlace = false;
  }
}

void Player::HandleEnterInInputPlace(InputPlace& inputPlace) {
  // Must be set before the call, because GiveResource returns at once while the flag is false.
  isInInputPlace = true;
  GiveResource(inputPlace);
}

void Player::HandleEnterResource(engine::Collider& resource) {
  Resource* source = resource.GetComponent<Resource>();
  if (!source) {
    SceneError(resource, Constants::Tags::RESOURCE, "resource source");
    return;
  }
  observedResources.emplace_back(&resource);
  // With an enemy near, the source is only remembered and the weapon in hand stays.
  // HandleExitEnemy comes back to it once the last enemy has left.
  if (observedEnemies.empty()) TakeWeapon(GetWeaponByResourceType(source->GetResourceType()));
  SetAttack(true);
}

void Player::HandleExitResource(engine::Collider& resource) {
  // Never taken up on entering, so nothing to let go of.
  if (!resource.GetComponent<Resource>()) return;
  RemoveFirst(observedResources, resource);
  if (observedResources.empty()) HideWeapon();
}

void Player::HandleEnterEnemy(engine::Collider& enemy) {
  observedEnemies.emplace_back(&enemy);
  Weapon* held = weaponSwitcher ? weaponSwitcher->CurrentWeapon() : nullptr;
  // The sword comes out only when no visible weapon is held, so a character already chopping keeps
  // its axe.
  if (!held || !held->Visibility()) TakeWeapon(WeaponType::Sword);
  SetAttack(true);
}

// When the last enemy leaves, work goes back to the oldest remembered source, or the weapon is
// hidden if none remains.
void Player::HandleExitEnemy(engine::Collider& enemy) {
  RemoveFirst(observedEnemies, enemy);
  if (!observedEnemies.empty()) return;
  // Sources destroyed meanwhile read empty; they are dropped on the way.
  while (!observedResources.empty() && !observedResources.front()) observedResources.erase(observedResources.begin());
  if (observedResources.empty()) {
    HideWeapon();
    return;
  }
  engine::Collider* next = observedResources.front().Get();
  // Removed first because entering again appends it. From sources A and B the list becomes B, then
  // B and A, with the tool for A in hand; without the removal A would be listed twice.
  observedResources.erase(observedResources.begin());
  LocatorOnTriggerEnter(*next);
}

void Player::HandleEnterWatcherEnemy(engine::Collider& zone) {
  watcherEnemies.emplace_back(&zone);
  // Also refreshes the bar's values, so entering another zone while it is shown does no harm to
  // the display.
  SetActiveHpBar(true);
}

void Player::HandleExitWatcherEnemy(engine::Collider& zone) { RemoveFirst(watcherEnemies, zone); }
