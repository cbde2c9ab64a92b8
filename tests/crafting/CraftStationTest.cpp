/*
 * Tests the station on its own: a delivery is turned into a number of tasks, frames move the
 * current task forward in pauses, and its end brings a pick-up, a lower count and the next task.
 * The fixture records what the three subscriptions report, so the tests can compare whole
 * sequences as well as final values. Saved states are applied against a clock the tests control,
 * which makes the time away exact. The recording vectors are shared by all stations of a test, so
 * loops clear those they read again.
 */
#include "crafting/ResourceCraftStation.h"

#include <gtest/gtest.h>

#include "CraftFixture.h"
#include "core/StateIdError.h"
#include "crafting/WeaponCraftStation.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"

using namespace crafting_test;
using R = ResourceType;
using Outputs = ResourceCraftStation::Outputs;

namespace {

std::shared_ptr<ResourceCraftStationConfig> Sawmill(float time = 1.633f) {
  return std::make_shared<ResourceCraftStationConfig>(
      std::vector<Pair<R, int>>{{R::Wood, 2}, {R::Stone, 1}}, std::vector<Pair<R, int>>{{R::Plank, 1500}}, time);
}

class CraftStation : public CraftFixture {
 protected:
  // Init() comes before the subscriptions, so the vectors begin with what happens afterwards.
  // Subscribing reports no current value, which is why the count sequences start at the first
  // delivery.
  ResourceCraftStation* Make(std::shared_ptr<ResourceCraftStationConfig> config, float parts = 50.0f) {
    ResourceCraftStation* s = nullptr;
    scene->Build([&] {
      s = MakeStation<ResourceCraftStation>(*scene, "Sawmill");
      s->parts = parts;
    });
    s->Init(std::move(config));
    s->SubscribeOnPikUpResources([this](const Outputs& outputs) { pickUps.push_back(outputs); });
    s->SubscribeOnProcessingValueChange([this](float v) { progress.push_back(v); });
    s->SubscribeOnCountTasks([this](int c) { counts.push_back(c); });
    return s;
  }

  /// A record saved with `tasks` pending `periods` processing times before now.
  MachineState SavedAgo(ResourceCraftStation& s, int tasks, double periods) {
    // Needs a station that has its configuration, as the processing time is read from it. At 2 s a
    // task, 3.4 periods put the start 6.8 s into the past, and negative periods put it in the
    // future.
    MachineState state;
    state.id = s.GetId();
    state.isRun = true;
    state.countTasks = tasks;
    state.processingValue = 0.4f;
    state.startTime = clock.LocalNow() - static_cast<engine::Ticks>(periods * s.GetConfig()->TimeProcessing() *
                                                                     engine::kTicksPerSecond);
    return state;
  }

  std::vector<Outputs> pickUps;
  std::vector<float> progress;
  std::vector<int> counts;
};

}  // namespace

TEST_F(CraftStation, DeliveryPaysForWholeTasksAndRefusesWhatDoesNotFit) {
  ResourceCraftStation* s = Make(Sawmill());
  // Refused deliveries change nothing.
  EXPECT_FALSE(s->AddToWork({{R::Wood, 1}, {R::Stone, 5}}));       // below the rate
  EXPECT_FALSE(s->AddToWork({{R::Wood, 4}, {R::Iron, 5}}));        // not an input
  EXPECT_FALSE(s->AddToWork({{R::Wood, 4}}));                      // an input left out
  EXPECT_FALSE(s->AddToWork({}));
  EXPECT_EQ(s->CountTasks(), 0);
  EXPECT_FALSE(s->IsRun());

  // The scarcest input decides: 7 wood at 2 a task and 3 stone at 1 a task both pay for 3. The odd
  // wood is accepted along with the rest and does not cause a refusal.
  EXPECT_TRUE(s->AddToWork({{R::Wood, 7}, {R::Stone, 3}}));
  EXPECT_EQ(s->CountTasks(), 3);
  EXPECT_EQ(counts, (std::vector<int>{3}));  // one notification for the whole delivery
  EXPECT_TRUE(s->IsRun());
}

TEST_F(CraftStation, TaskLengthInPausesDependsOnPartsThroughFloatSums) {
  struct Case {
    float parts;
    int pauses;
  };
  // The lengths match adding 1/parts as a float until the sum reaches 1. Ten times 0.1f ends
  // slightly above 1, so 10 pauses are enough; fifty times 0.02f stays slightly below, so a 51st
  // is needed.
  for (const Case c : {Case{50.0f, 51}, Case{10.0f, 10}}) {
    SCOPED_TRACE(c.parts);
    ResourceCraftStation* s = Make(Sawmill(), c.parts);
    ASSERT_TRUE(s->AddToWork({{R::Wood, 2}, {R::Stone, 1}}));
    const float pause = 1.633f / c.parts;
    // Frames a little longer than a pause: each pause takes exactly one frame.
    const int frames = RunUntil([&] { return !pickUps.empty(); }, pause * 1.001f);
    EXPECT_EQ(frames, c.pauses);
    ASSERT_EQ(pickUps.size(), 1u);
    EXPECT_EQ(pickUps[0], (Outputs{{R::Plank, 1500}}));
    EXPECT_FALSE(s->IsRun());
    EXPECT_EQ(s->CountTasks(), 0);
    EXPECT_GT(s->ProcessingValue(), 1.0f);  // the last value observers saw
    EXPECT_EQ(progress.back(), s->ProcessingValue());
    // Every round builds a station with the same id, so the old one is removed before the next is
    // made.
    scene->DestroyImmediate(&s->Object());
    pickUps.clear();
    progress.clear();
  }
}

TEST_F(CraftStation, TasksRunBackToBackWithOneClipLine) {
  engine::ScopedMemoryLog log;
  ResourceCraftStation* s = Make(Sawmill(2.0f), 10.0f);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->defaultState = "Idle";
  controller->states.push_back({"Idle", nullptr, 1.0f, "", {}});
  controller->clips = {std::make_shared<engine::AnimationClip>(engine::AnimationClip{"Idle", 1.0f, true, {}}),
                       std::make_shared<engine::AnimationClip>(engine::AnimationClip{"Saw", 1.5f, true, {}})};
  auto* animator = s->Object().AddComponent<engine::Animator>();
  animator->SetController(controller);
  // Set after Init(), so the clip can be looked up at the earliest when work begins.
  s->animator = animator;

  ASSERT_TRUE(s->AddToWork({{R::Wood, 6}, {R::Stone, 3}}));
  // A pause is 2 s / 10 = 0.2 s, and the frames are a little longer, so each one completes a
  // pause.
  RunUntil([&] { return !s->IsRun(); }, 0.21f);

  EXPECT_EQ(counts, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(pickUps.size(), 3u);
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 0.0f), 2);  // tasks 2 and 3 start over
  EXPECT_EQ(animator->TriggerCount("Processing"), 3);
  // The 1.5 s clip is slowed to fill the 2 s task. The trigger fires once a task, while the clip
  // line is logged once for the whole run.
  EXPECT_FLOAT_EQ(animator->GetFloat("SpeedProcess"), 0.75f);
  EXPECT_EQ(log->Count("[info] ClipName Saw: 1.5 / 2 = 0.75"), 1);
}

TEST_F(CraftStation, WorkAddedDuringARunRaisesTheCountWithoutRestarting) {
  ResourceCraftStation* s = Make(Sawmill(1.0f), 10.0f);
  ASSERT_TRUE(s->AddToWork({{R::Wood, 2}, {R::Stone, 1}}));
  RunSeconds(0.55f);
  const float midway = s->ProcessingValue();
  ASSERT_GT(midway, 0.3f);
  // Pays for 2 more tasks, so the count goes from 1 to 3 in a single notification.
  ASSERT_TRUE(s->AddToWork({{R::Wood, 4}, {R::Stone, 2}}));
  EXPECT_EQ(s->CountTasks(), 3);
  EXPECT_EQ(s->ProcessingValue(), midway);  // the task in hand goes on
  RunUntil([&] { return !s->IsRun(); }, 0.01f);
  EXPECT_EQ(pickUps.size(), 3u);
  EXPECT_EQ(counts, (std::vector<int>{1, 3, 2, 1, 0}));
}

TEST_F(CraftStation, OutputPopupsAreBuiltPerOutputAndRiseAndFadeAfterEachTask) {
  auto config = std::make_shared<ResourceCraftStationConfig>(
      std::vector<Pair<R, int>>{{R::Wood, 1}}, std::vector<Pair<R, int>>{{R::Plank, 1500}, {R::Stone, 2}}, 1.0f);
  ResourceCraftStation* s = Make(config, 10.0f);
  // Init() has already built one hidden popup for each output, before any work is delivered.
  ASSERT_EQ(s->OutputResources().size(), 2u);
  engine::SceneObject* first = s->OutputResources()[0].Get();
  engine::SceneObject* second = s->OutputResources()[1].Get();
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_EQ(first->GetTransform().LocalScale(), glm::vec3(1.5f));
  EXPECT_EQ(TextAndIcon::Text(*first)->Text(), "+1.5K");
  EXPECT_EQ(TextAndIcon::Icon(*second)->GetSprite(), engine::Assets::Load<engine::Sprite>("Sprites/Resources/Stone"));

  ASSERT_TRUE(s->AddToWork({{R::Wood, 1}}));
  RunUntil([&] { return !pickUps.empty(); }, 0.01f);
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_EQ(TextAndIcon::Text(*first)->Alpha(), 1.0f);
  // The first quarter of a second lifts both popups to half a unit above the spawn point, and the
  // second one fades them out and switches them off.
  RunSeconds(0.25f);  // risen
  const glm::vec3 top = s->spawnPointOutputResource->GetTransform().Position() + glm::vec3(0, 0.5f, 0);
  EXPECT_NEAR(glm::distance(first->GetTransform().Position(), top), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(second->GetTransform().Position(), top), 0.0f, 1e-4f);
  RunSeconds(0.25f);  // faded
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_FALSE(second->ActiveSelf());
  EXPECT_EQ(TextAndIcon::Text(*first)->Alpha(), 0.0f);

  // A new configuration rebuilds them.
  const engine::Ref<engine::SceneObject> old(first);
  s->Init(Sawmill());
  // The old popups are gone once a frame has passed. `first` and `second` dangle from then on, so
  // the check goes through the Ref, which turns false.
  scene->Frame(0.01f);
  EXPECT_EQ(s->OutputResources().size(), 1u);
  EXPECT_FALSE(old);
}

TEST_F(CraftStation, OfflineProgressFinishesTheTasksWhoseTimeRanOut) {
  struct Case {
    double periods;
    int finished;
  };
  // Processing time 2 s keeps the halves exact in 32-bit floats.
  for (const Case c : {Case{3.4, 3}, Case{2.5, 2}, Case{3.5, 4}, Case{0.6, 1}, Case{0.4, 0}, Case{5.0, 5},
                       Case{7.0, 5}, Case{-3.0, 0}}) {
    SCOPED_TRACE(c.periods);
    ResourceCraftStation* s = Make(Sawmill(2.0f));
    // The previous round leaves its values here, and the comparison below needs the full sequence
    // of this restore.
    progress.clear();
    s->SetState(SavedAgo(*s, 5, c.periods));
    // The elapsed periods are rounded with halves going to the even number, then limited to the
    // range from 0 to the 5 pending tasks. So 2.5 gives 2 but 3.5 gives 4, 0.6 already finishes a
    // task, 7.0 stops at 5, and a start in the future finishes none.
    const int left = 5 - c.finished;
    EXPECT_EQ(s->CountTasks(), left);
    EXPECT_EQ(s->IsRun(), left > 0);
    if (c.finished == 0) {
      EXPECT_TRUE(pickUps.empty());
    } else {
      ASSERT_EQ(pickUps.size(), 1u);
      // All finished tasks arrive in one pick-up with the amounts multiplied: 3 tasks give 4500
      // planks, not three times 1500.
      EXPECT_EQ(pickUps[0], (Outputs{{R::Plank, 1500 * c.finished}}));
    }
    if (left > 0) {
      // The interrupted task starts again: observers see the stored progress, then 0.
      EXPECT_EQ(progress, (std::vector<float>{0.4f, 0.0f}));
    }
    scene->DestroyImmediate(&s->Object());
    pickUps.clear();
  }
}

TEST_F(CraftStation, RecordsThatAreIdleOrForAnotherStationStartNothing) {
  ResourceCraftStation* s = Make(Sawmill());
  MachineState idle;
  idle.id = "Sawmill";
  // Without the run flag the pending tasks are ignored, even though the start time lies 100 s
  // back.
  idle.countTasks = 4;
  idle.startTime = clock.LocalNow() - 100 * engine::kTicksPerSecond;
  s->SetState(idle);
  EXPECT_FALSE(s->IsRun());
  EXPECT_EQ(s->CountTasks(), 0);
  EXPECT_TRUE(pickUps.empty());

  // This record would finish a task if it were accepted, so the count of 0 below shows that the id
  // is checked before anything is changed.
  MachineState other = SavedAgo(*s, 2, 1.0);
  other.id = "Kiln";
  try {
    s->SetState(other);
    FAIL() << "expected an error";
  } catch (const StateIdError& e) {
    EXPECT_STREQ(e.what(), "Invalid state id 'Kiln' for CraftStation with 'Sawmill'");
  }
  EXPECT_EQ(s->CountTasks(), 0);
}

TEST_F(CraftStation, StateRecordsTheSaveMomentAndWeaponFields) {
  ResourceCraftStation* s = Make(Sawmill(1.0f), 10.0f);
  ASSERT_TRUE(s->AddToWork({{R::Wood, 4}, {R::Stone, 2}}));
  RunSeconds(0.35f);
  // Moves the clock without running a frame, so the task stays where it was while the time to be
  // saved changes.
  clock.AdvanceSeconds(60);
  const MachineState state = s->GetState();
  EXPECT_EQ(state.id, "Sawmill");
  EXPECT_TRUE(state.isRun);
  EXPECT_EQ(state.countTasks, 2);
  EXPECT_EQ(state.processingValue, s->ProcessingValue());
  // The start time is the moment GetState() is called, not when the task began. Offline progress
  // is thus measured from the save.
  EXPECT_EQ(state.startTime, clock.LocalNow());
  EXPECT_TRUE(state.active);
  EXPECT_EQ(state.level, 0);

  // A weapon station restores its level and flag even from an idle record.
  WeaponCraftStation* w = nullptr;
  // This station gets no Init(), so level and flag are restored without any configuration.
  scene->Build([&] { w = MakeStation<WeaponCraftStation>(*scene, "Forge"); });
  MachineState forge;
  forge.id = "Forge";
  forge.level = 2;
  forge.active = true;
  w->SetState(forge);
  EXPECT_EQ(w->LevelWeapon(), 2);
  EXPECT_TRUE(w->IsActive());
  EXPECT_FALSE(w->IsRun());
  const MachineState back = w->GetState();
  EXPECT_EQ(back.level, 2);
  EXPECT_TRUE(back.active);
}
