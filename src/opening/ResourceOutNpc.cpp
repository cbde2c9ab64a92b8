// An NPC that pays resources to the player once satisfied.
#include "opening/ResourceOutNpc.h"

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "inventory/AnimationResources.h"
#include "inventory/ResourcesHelper.h"
#include "player/Player.h"

void ResourceOutNpc::SetState(const NpcState& state) {
  ANpc::SetState(state);
  if (state.isCompleted) HandleIsOutputCompleted();
}

void ResourceOutNpc::HandleAllConditionsMet() {
  balance = outputResourceSize;
  if (balance <= 0) return;
  // Completed at load the NPC was never greeted; the scene's character is the one it pays.
  engine::Ref<Player> receiver = player ? player : engine::Ref<Player>(GetScene().FindFirst<Player>());
  Player* target = receiver.Get();
  if (!target) {
    engine::Log::Warning("NPC " + Name() + " has nobody to pay out to");
    return;
  }
  const ResourcesHelper::PrefabPtr prefab = ResourcesHelper::GetResourcePrefab(outputResourceType);
  const glm::vec3 position = target->GetTransform().Position();
  const glm::vec3 up = target->GetTransform().Up();
  // The units are the player's from this moment: a save before they land counts them.
  target->ExpectResources(outputResourceType, outputResourceSize);
  engine::Ref<ResourceOutNpc> self(this);
  const ResourceType type = outputResourceType;
  for (int i = 0; i < outputResourceSize; ++i) {
    AnimationResources::GiveResource(GetTransform(), prefab.get(), position, up, [self, receiver, type] {
      if (Player* to = receiver.Get()) to->AcceptExpectedResource(type);
      if (ResourceOutNpc* npc = self.Get()) npc->HandleUnitArrived();
    });
  }
}

void ResourceOutNpc::HandleUnitArrived() {
  if (balance <= 0) return;
  if (--balance == 0) HandleIsOutputCompleted();
}

void ResourceOutNpc::HandleIsOutputCompleted() { Object().SetActive(false); }
