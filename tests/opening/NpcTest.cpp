#include <gtest/gtest.h>

#include "NpcFixture.h"
#include "engine/log/Log.h"
#include "opening/ResourceOutNpc.h"
#include "opening/ScientistNpc.h"

using namespace npctest;

namespace {

const char* const kScientistLine = "[info] Ученый получил все что тербуется";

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
  scene->Build([&] { scientist = AddNpc<ScientistNpc>("Scientist", {{R::Wood, 1}}); });
  Frame();
  Commit(Of(scientist, 0), 1);
  Arrive(Of(scientist, 0), 1);
  EXPECT_TRUE(scientist->IsCompleted());
  EXPECT_TRUE(log->Contains(kScientistLine));
  EXPECT_TRUE(log->Contains("[warning] NPC Scientist finds no game-over screen"));
}

}  // namespace
