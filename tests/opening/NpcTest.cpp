#include <gtest/gtest.h>

#include <algorithm>

#include "NpcFixture.h"
#include "app/UnitBuilders.h"
#include "core/Constants.h"
#include "engine/log/Log.h"
#include "engine/physics/SphereCollider.h"
#include "opening/ResourceOutNpc.h"
#include "opening/ScientistNpc.h"

using namespace npctest;

namespace {

// Compared with the logged text character for character, so it has to change together with the
// message the scientist writes.
const char* const kScientistLine = "[info] Ученый получил все что тербуется";

/// Stands in for the character's side at an NPC: greets it on entering its zone and, unless it
/// is satisfied, delivers from the character's inventory to its input place by the contract
/// (a batch every 0.05 s per open condition, committed at once, counted when it lands).
class Visitor : public engine::Component {
 public:
  engine::Ref<Player> self;
  int batch = 2;
  // Counts batches, not units: 5 wood and 2 stone in batches of 2 give 2 + 2 + 1 and 2, so 4.
  int sent = 0;

 protected:
  void OnTriggerEnter(engine::Collider& other) override {
    if (!other.Object().CompareTag(Constants::Tags::NPC)) return;
    ANpc* npc = other.GetComponent<ANpc>();
    npc->Hello(self.Get());
    if (npc->IsCompleted()) return;
    // Set before the routines start, because their loop tests it first and a routine that ran at
    // once would otherwise end without delivering.
    inside = true;
    InputPlace* place = npc->GetInputPlace();
    for (Condition* condition : place->GetDemanding()->GetCondition()) StartRoutine(Deliver(condition, place));
  }
  // Leaving stops a routine at its next check, up to one wait later. Batches already in the air
  // still land and are counted.
  void OnTriggerExit(engine::Collider& other) override {
    if (other.Object().CompareTag(Constants::Tags::NPC)) inside = false;
  }

 private:
  // One such routine runs per open condition, so wood and stone are delivered side by side. The
  // condition pointer is also kept by the landing callback and must stay valid until the copy
  // arrives.
  engine::Routine Deliver(Condition* condition, InputPlace* place) {
    Inventory& inventory = self->GetInventory();
    while (inside && !condition->IsCompleted()) {
      // The smallest of what the character holds, the batch limit and what is still uncommitted.
      // With 6 wood held and 5 wanted this yields 2, 2, 1.
      const int units = std::min({inventory.GetResourcesByType(condition->GetResourceType()).Value(), batch,
                                  condition->GetNeedResource()});
      // Reached when the inventory is empty or everything is committed. The second happens before
      // the condition completes, since the last copies are still flying.
      if (units <= 0) co_return;
      // Units leave the inventory and become committed in the same step, so the next round cannot
      // promise them again.
      inventory.AddResourceByType(condition->GetResourceType(), -units);
      condition->SetActuallyValue(condition->ActuallyValue() + units);
      ++sent;
      AnimationResources::GiveResource(GetTransform(), ResourcesHelper::GetResourcePrefab(condition->GetResourceType()).get(),
                                       place->TargetPosition(), place->VectorUp(),
                                       [condition, units] { Arrive(*condition, units); });
      co_await engine::Wait(0.05);
    }
  }
  static void Arrive(Condition& condition, int units) {
    condition.CurrentValue().SetValue(condition.CurrentValue().Value() + units);
  }
  bool inside = false;
};

class Npc : public NpcFixture {
 protected:
  /// A trader asking for 5 wood and 2 stone, paying `payout` planks; and the scientist.
  void Build(int payout) {
    scene->Build([&] {
      AddPlayer();
      AddGameOver();
      trader = AddNpc<ResourceOutNpc>("Trader", {{R::Wood, 5}, {R::Stone, 2}});
      trader->outputResourceType = R::Plank;
      trader->outputResourceSize = payout;
      scientist = AddNpc<ScientistNpc>("Scientist", {{R::Wood, 1}, {R::Stone, 1}});
    });
    Frame();
  }
  Condition& Of(ANpc* npc, std::size_t i) { return *npc->conditions.at(i); }

  ResourceOutNpc* trader = nullptr;
  ScientistNpc* scientist = nullptr;
};

TEST_F(Npc, StartOffersTheOwnInputPlaceAndShowsEveryCondition) {
  Build(3);
  InputPlace* place = trader->GetInputPlace();
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place, trader->Object().GetComponent<InputPlace>());
  EXPECT_EQ(place->GetDemanding(), static_cast<Demanding*>(trader));
  // The place follows the NPC wherever it goes.
  trader->GetTransform().SetPosition({0.0f, 4.0f, 1.0f});
  // A quarter turn about z takes up, (0, 1, 0), to (-1, 0, 0). Rotation leaves rounding errors,
  // hence the distance with a tolerance.
  trader->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  EXPECT_EQ(place->TargetPosition(), glm::vec3(0.0f, 4.0f, 1.0f));
  EXPECT_NEAR(glm::distance(place->VectorUp(), glm::vec3(-1, 0, 0)), 0.0f, 1e-5f);

  const auto& lines = trader->groupConditionView->Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->targetValueText->Text(), "/5");
  EXPECT_EQ(lines[1]->targetValueText->Text(), "/2");
  EXPECT_EQ(trader->GetCondition(), (std::vector<Condition*>{&Of(trader, 0), &Of(trader, 1)}));

  trader->Hello(player);
  EXPECT_EQ(trader->player.Get(), player);
  EXPECT_EQ(trader->animator->TriggerCount("Shake"), 1);
  trader->Bye();
  EXPECT_EQ(trader->player.Get(), nullptr);
}

// Wood is delivered as 3 and then 2 of 5, stone as 2 of 2 at once. Completion sets the balance to
// 3 while no plank has landed yet; the planks then arrive one at a time.
TEST_F(Npc, DeliveriesCompleteTheTraderWhichPaysOneUnitPerArrivalAndLeavesOnTheLast) {
  Build(3);
  trader->Hello(player);
  Deliver(*trader, Of(trader, 0), 3);
  Deliver(*trader, Of(trader, 1), 2);
  Run(1.5f);
  // Everything of the stone has arrived, the wood still lacks committed units.
  EXPECT_FALSE(trader->IsCompleted());
  EXPECT_EQ(trader->GetCondition(), (std::vector<Condition*>{&Of(trader, 0)}));
  EXPECT_EQ(trader->groupConditionView->Lines()[0]->currentValueText->Text(), "3");

  Deliver(*trader, Of(trader, 0), 2);
  while (!trader->IsCompleted() && trader->Object().ActiveSelf()) Frame();
  EXPECT_TRUE(GroupGone(*trader));
  EXPECT_EQ(trader->Balance(), 3);
  EXPECT_EQ(Count(R::Plank), 0);

  // One unit per arrival; the NPC stays until the third lands.
  int frames = 0;
  // The limit of 200 frames, a little over 3 seconds, turns a missing payment into a failed test
  // instead of an endless loop.
  while (Count(R::Plank) < 3 && frames++ < 200) {
    EXPECT_TRUE(trader->Object().ActiveSelf()) << Count(R::Plank);
    Frame();
  }
  EXPECT_EQ(Count(R::Plank), 3);
  EXPECT_FALSE(trader->Object().ActiveSelf());
  Run(2.0f);
  EXPECT_EQ(Count(R::Plank), 3);
  EXPECT_EQ(trader->groupConditionView.Get(), nullptr);
}

// Everything is committed first and then lands without a frame in between, so several arrivals
// find the NPC fully supplied. The reaction must still run once: a balance of 3 rather than 6, and
// a single log line.
TEST_F(Npc, LastUnitsOfTwoConditionsLandingInOneFrameCompleteOnce) {
  engine::ScopedMemoryLog log;
  Build(3);
  trader->Hello(player);
  for (ANpc* npc : std::vector<ANpc*>{trader, scientist})
    for (const auto& c : npc->conditions) Commit(*c, c->TargetValue());
  for (ANpc* npc : std::vector<ANpc*>{trader, scientist})
    for (const auto& c : npc->conditions) Arrive(*c, c->TargetValue());
  EXPECT_TRUE(trader->IsCompleted());
  EXPECT_TRUE(scientist->IsCompleted());
  EXPECT_EQ(trader->Balance(), 3);
  Run(2.0f);
  EXPECT_EQ(Count(R::Plank), 3);
  EXPECT_EQ(log->Count(kScientistLine), 1);
  EXPECT_TRUE(ScreenShown());
  // A completed scientist stays; later changes of its conditions run nothing.
  EXPECT_TRUE(scientist->Object().ActiveSelf());
  Arrive(Of(scientist, 0), -1);
  Arrive(Of(scientist, 0), 1);
  EXPECT_EQ(log->Count(kScientistLine), 1);
}

// Stone reaches 2 of 2 while wood has nothing committed, so the trader waits. Wood at 5 committed
// but 4 arrived is still not enough; the fifth arrival completes it.
TEST_F(Npc, AnArrivalReachingItsTargetWaitsForTheOtherConditionsCommitment) {
  Build(3);
  trader->Hello(player);
  Commit(Of(trader, 1), 2);
  Arrive(Of(trader, 1), 2);  // stone complete, wood lacks everything
  Commit(Of(trader, 0), 5);
  Arrive(Of(trader, 0), 4);  // all committed, but this arrival is short of the target
  EXPECT_FALSE(trader->IsCompleted());
  EXPECT_FALSE(GroupGone(*trader));
  Arrive(Of(trader, 0), 1);
  EXPECT_TRUE(trader->IsCompleted());
}

TEST_F(Npc, TheCharacterWalkingInDeliversAndIsPaidAndAtASatisfiedNpcOnlyGreets) {
  Build(3);
  for (ANpc* npc : std::vector<ANpc*>{trader, scientist}) {
    auto* zone = npc->Object().AddComponent<engine::SphereCollider>();
    zone->SetRadius(0.5f);
    zone->SetTrigger(true);
  }
  // Moves the scientist away from the trader, so that walking up to one does not enter the zone of
  // the other.
  scientist->GetTransform().SetPosition({-6.0f, 0.0f, 0.0f});
  // The character meets the zones with the body every level gives it.
  auto* zone = player->Object().AddComponent<engine::SphereCollider>();
  zone->SetRadius(units::kWalkerBodyRadius);
  zone->SetTrigger(true);
  auto* visitor = player->Object().AddComponent<Visitor>();
  visitor->self = player;
  // More than the trader wants, so the remainder shows what was taken: 6 - 5 = 1 wood and 6 - 2 =
  // 4 stone.
  player->AcceptResources(R::Wood, 6);
  player->AcceptResources(R::Stone, 6);
  Run(0.1f);

  player->GetTransform().SetPosition(trader->GetTransform().Position());
  Run(0.3f);
  // Batches of 2, 2, 1 wood and 2 stone, all committed, none landed yet.
  EXPECT_EQ(visitor->sent, 4);
  EXPECT_EQ(Count(R::Wood), 1);
  EXPECT_EQ(Count(R::Stone), 4);
  EXPECT_TRUE(trader->GetCondition().empty());
  EXPECT_FALSE(trader->IsCompleted());
  Run(3.0f);
  EXPECT_TRUE(trader->IsCompleted());
  EXPECT_EQ(Count(R::Plank), 3);
  EXPECT_FALSE(trader->Object().ActiveSelf());

  // The scientist, satisfied earlier, only greets the character.
  for (const auto& c : scientist->conditions) {
    Commit(*c, c->TargetValue());
    Arrive(*c, c->TargetValue());
  }
  player->GetTransform().SetPosition(scientist->GetTransform().Position());
  Run(0.5f);
  EXPECT_EQ(scientist->animator->TriggerCount("Shake"), 1);
  EXPECT_EQ(trader->animator->TriggerCount("Shake"), 1);
  // Still the 4 batches from the trader: the visitor greets and then returns early, as the
  // scientist is already completed.
  EXPECT_EQ(visitor->sent, 4);
  EXPECT_EQ(Count(R::Wood), 1);
}

// The trader normally leaves when its last plank lands. With a payout of 0 no plank flies, so it
// completes, drops its group and remains active.
TEST_F(Npc, ATraderWithNothingToPayCompletesAndStays) {
  Build(0);
  trader->Hello(player);
  for (const auto& c : trader->conditions) {
    Commit(*c, c->TargetValue());
    Arrive(*c, c->TargetValue());
  }
  EXPECT_TRUE(trader->IsCompleted());
  Run(2.0f);
  EXPECT_EQ(trader->groupConditionView.Get(), nullptr);
  EXPECT_TRUE(trader->Object().ActiveSelf());
  EXPECT_EQ(Count(R::Plank), 0);
  EXPECT_TRUE(trader->GetCondition().empty());  // a later visit has nothing to deliver
}

TEST_F(Npc, AScientistWithoutAGameOverScreenSaysSo) {
  engine::ScopedMemoryLog log;
  // Built by hand because the shared Build would add the game-over screen whose absence is tested
  // here.
  scene->Build([&] { scientist = AddNpc<ScientistNpc>("Scientist", {{R::Wood, 1}}); });
  Frame();
  Commit(Of(scientist, 0), 1);
  Arrive(Of(scientist, 0), 1);
  EXPECT_TRUE(scientist->IsCompleted());
  EXPECT_TRUE(log->Contains(kScientistLine));
  EXPECT_TRUE(log->Contains("[warning] NPC Scientist finds no game-over screen"));
}

}  // namespace
