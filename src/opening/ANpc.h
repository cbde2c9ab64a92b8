// Shared base of the NPCs that ask the player for resources: owns their conditions, shows them
// above the NPC, offers the NPC's own input place, and runs the kind's reaction once all are met.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Demanding.h"
#include "core/NpcState.h"
#include "core/ResourceType.h"
#include "core/StateSerializable.h"
#include "engine/anim/Animator.h"
#include "engine/events/AddOrder.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/time/Routine.h"
#include "engine/visual/MeshFilter.h"
#include "opening/Condition.h"
#include "opening/GroupConditionView.h"
#include "opening/InputPlace.h"

class Player;

class ANpc : public engine::Component, public Demanding, public StateSerializable<NpcState> {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::MeshFilter> mesh;
  std::vector<std::unique_ptr<Condition>> conditions;
  engine::Ref<GroupConditionView> groupConditionView;
  engine::Ref<InputPlace> inputPlace;
  engine::Ref<Player> player;
  bool isCompleted = false;

  ANpc() = default;
  ANpc(const ANpc&) = delete;
  ANpc& operator=(const ANpc&) = delete;

  /// Appends an authored condition (before the NPC starts); returns it.
  Condition& AddCondition(ResourceType type, int target);

  /// The character came to the NPC: remembers it and fires "Shake".
  void Hello(Player* playerValue);
  /// Forgets the character.
  void Bye();

  /// A new list of the conditions not yet completed, in order.
  std::vector<Condition*> GetCondition() override;
  /// Every condition, met or not, in order.
  std::vector<Condition*> AllConditions() const;

  bool IsCompleted() const { return isCompleted; }
  InputPlace* GetInputPlace() const { return inputPlace.Get(); }
  engine::MeshFilter* GetMesh() const { return mesh.Get(); }
  std::string GetId() const override { return Name(); }

  NpcState GetState() const override;
  /// Throws StateIdError for another NPC's record (nothing applied). Otherwise takes the
  /// completed flag and updates the conditions in place by position (stored ones beyond the
  /// NPC's own are ignored); a completed record removes the group. A record that is not
  /// completed but leaves nothing to deliver completes the NPC one frame later, whichever of
  /// the NPC and its loader started first.
  void SetState(const NpcState& state) override;

 protected:
  /// The kind's reaction, run once when the last condition is met.
  virtual void HandleAllConditionsMet() = 0;

  void OnStart() override;
  void OnActivated() override;  // a kind overriding these two calls them (the scene's registry)
  void OnDeactivated() override;
  void OnDestroyed() override;

 private:
  engine::AddOrder addOrder_;
  void InitGroupConditionView();
  void InitObserverConditions();
  void UnInitObserverConditions();
  void HandleConditionValueChange(Condition& condition, int newValue);
  /// Marks the NPC completed, removes its group and runs the reaction.
  void Complete();
  void DestroyGroupView();
  void ScheduleCompletionAfterRestore();
  engine::Routine CompleteAfterRestore();

  std::vector<engine::Callback<int>> observers;  // one per watched condition, in order
  bool completionAfterRestore = false;
  engine::RoutineHandle completionRoutine;
};
