// The character's deliveries: resources leave the inventory batch by batch, every 0.05 s, for each
// open condition of the place it stands in, and count for the condition when they land.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "inventory/AnimationResources.h"
#include "engine/services/SoundService.h"
#include "inventory/ResourcesHelper.h"
#include "opening/Condition.h"
#include "opening/InputPlace.h"
#include "player/Player.h"

namespace {

constexpr float kGiveTick = 0.05f;

}  // namespace

int Player::GetBatchSize(int need, int held, int sizeBatch) {
  // Larger needs move in larger batches: one more zero per decimal digit beyond the second.
  std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(need));
  int digits = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  std::int64_t batch = sizeBatch;
  for (int e = std::max(0, digits - 2); e > 0 && batch < need; --e) batch *= 10;
  return static_cast<int>(std::min<std::int64_t>({held, batch, need}));
}

void Player::GiveResource(InputPlace& inputPlace) {
  if (!isInInputPlace) return;
  Demanding* demanding = inputPlace.GetDemanding();
  if (!demanding) return;
  const glm::vec3 target = inputPlace.TargetPosition();
  const glm::vec3 up = inputPlace.VectorUp();
  for (Condition* condition : demanding->GetCondition())
    StartRoutine(GiveResourceRoutine(condition, target, up, engine::Ref<InputPlace>(&inputPlace)));
}

engine::Routine Player::GiveResourceRoutine(Condition* condition, glm::vec3 targetPosition, glm::vec3 vectorUp,
                                            engine::Ref<InputPlace> place) {
  const ResourceType type = condition->GetResourceType();
  const ResourcesHelper::PrefabPtr copy = ResourcesHelper::GetResourcePrefab(type);
  for (;;) {
    // A place destroyed meanwhile (its tile opened) takes no more.
    if (!isInInputPlace || !place) co_return;
    const int need = condition->GetNeedResource();
    const int held = inventory->GetResourcesByType(type).Value();
    const int batch = GetBatchSize(need, held, sizeBatchGiveResource);
    if (held > 0) {
      if (condition->IsCompleted()) co_return;
      // A condition holding more than it needs (a damaged record) gets nothing and gives nothing back.
      if (batch > 0) {
        inventory->AddResourceByType(type, -batch);
        condition->SetActuallyValue(condition->ActuallyValue() + batch);
        AnimationResources::GiveResource(GetTransform(), copy.get(), targetPosition, vectorUp, [condition, batch] {
          engine::SoundService::Current().Play(engine::SoundEffect::PayIn);  // the batch lands
          condition->CurrentValue().SetValue(condition->CurrentValue().Value() + batch);
        });
      }
    }
    if (batch <= 0) co_return;
    co_await engine::Wait(kGiveTick);
  }
}
