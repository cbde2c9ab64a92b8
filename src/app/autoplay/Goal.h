// What the built-in player is doing now: where it goes and what it waits for there.
#pragma once

#include <string>

#include "core/ResourceType.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Tracked.h"

struct Goal {
  enum class Kind {
    None,     // nothing can be furthered: stand still
    Wait,     // a machine is working for us: stand still
    Gather,   // stand at a source until `untilCount` of `resource` is held
    Deliver,  // stand in an input place (or at an NPC) while its deliveries run
    Craft,    // stand at a resource machine and order `tasks` tasks
    Upgrade,  // stand at a weapon machine and order its next level
    Fight,    // face an enemy until it falls
  };

  Kind kind = Kind::None;
  /// What to walk to.
  engine::Ref<engine::SceneObject> target;
  ResourceType resource = ResourceType::Wood;
  int untilCount = 0;
  int tasks = 0;

  bool Moves() const { return kind != Kind::None && kind != Kind::Wait && target; }
  bool SameAs(const Goal& other) const { return kind == other.kind && target.Get() == other.target.Get(); }
};
