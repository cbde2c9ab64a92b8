// An NPC that, once satisfied, pays a number of units of one resource to the player and then
// disappears.
#pragma once

#include "core/ResourceType.h"
#include "opening/ANpc.h"

class ResourceOutNpc : public ANpc {
 public:
  ResourceType outputResourceType = ResourceType::Wood;
  int outputResourceSize = 0;

  /// The base restore; a completed record then deactivates the NPC (it has paid out already).
  void SetState(const NpcState& state) override;

  /// Units of the payout still on their way.
  int Balance() const { return balance; }

 protected:
  /// Launches one flying unit per unit paid, all at once, towards the greeted player (the
  /// scene's player when none greeted); the last arrival deactivates the NPC.
  void HandleAllConditionsMet() override;

 private:
  void HandleIsOutputCompleted();
  void HandleUnitArrived();

  int balance = 0;
};
