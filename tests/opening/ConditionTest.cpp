/*
 * Checks the bookkeeping of single conditions and of the opening candidate that holds several of
 * them, without running any frames. A condition keeps two counts: committed units, which alone
 * decide completion, and arrived units, which observers can subscribe to. A candidate is complete
 * when its conditions are met and the tiles it depends on are open. Records go in through SetState
 * and come back through GetState, and loading one moves the arrived count up to the committed one.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "opening/Condition.h"
#include "opening/OpeningFixture.h"
#include "opening/TileForOpening.h"

using openingtest::OpeningFixture;

TEST(Condition, CompletionIsCommittedUnitsExactlyAtTheTarget) {
  // With a target of 0 and nothing committed the two are already equal, so this condition starts
  // out complete.
  Condition none(ResourceType::Wood, 0);
  EXPECT_TRUE(none.IsCompleted());
  Condition stone(ResourceType::Stone, 4);
  EXPECT_FALSE(stone.IsCompleted());
  EXPECT_EQ(stone.GetNeedResource(), 4);
  stone.SetActuallyValue(4);
  EXPECT_TRUE(stone.IsCompleted()) << "arrivals are not needed for completion";
  EXPECT_EQ(stone.CurrentValue().Value(), 0);
  EXPECT_EQ(stone.GetNeedResource(), 0);
  // A single condition carries no id, so asking for one is a logic error; a candidate answers with
  // an empty string instead.
  EXPECT_THROW(stone.GetId(), std::logic_error);
}

TEST(Condition, SetStateTakesTheRecordAndShowsCommittedUnitsAsArrived) {
  Condition condition(ResourceType::Wood, 10);
  std::vector<int> seen;
  condition.CurrentValue().SubscribeValueChanged([&](int v) { seen.push_back(v); });
  // The arrived count is already 0, so loading 0 is no change and subscribers stay silent; the
  // next record moves it from 0 to 5 and notifies once.
  condition.SetState(ConditionState{ResourceType::Iron, 8, 0});
  EXPECT_TRUE(seen.empty());
  condition.SetState(ConditionState{ResourceType::Iron, 8, 5});
  EXPECT_EQ(seen, std::vector<int>{5});
  EXPECT_EQ(condition.GetResourceType(), ResourceType::Iron);
  EXPECT_EQ(condition.TargetValue(), 8);
  EXPECT_EQ(condition.ActuallyValue(), 5);
  const ConditionState state = condition.GetState();
  EXPECT_EQ(state.resourceType, ResourceType::Iron);
  EXPECT_EQ(state.targetValue, 8);
  EXPECT_EQ(state.actuallyValue, 5);
}

TEST_F(OpeningFixture, CandidateListsOnlyUnmetConditionsInANewList) {
  TileForOpening& t = Candidate(holder, hidden[0]);
  t.AddCondition(ResourceType::Wood, 3);
  t.AddCondition(ResourceType::Stone, 2).SetActuallyValue(2);
  t.AddCondition(ResourceType::Plank, 1);
  std::vector<Condition*> open = t.GetCondition();
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0]->GetResourceType(), ResourceType::Wood);
  EXPECT_EQ(open[1]->GetResourceType(), ResourceType::Plank);
  // Emptying the returned vector must not touch the candidate, because the list is built anew on
  // each call.
  open.clear();
  EXPECT_EQ(t.GetCondition().size(), 2u);
  EXPECT_EQ(t.Conditions().size(), 3u);
  EXPECT_EQ(t.GetId(), "");
}

TEST_F(OpeningFixture, CandidateIsCompleteOnlyWithItsRequiredTilesOpen) {
  TileForOpening& t = Candidate(holder, hidden[0], {hidden[1]});
  t.tilesForActivation.emplace_back();  // an empty entry counts as open
  EXPECT_FALSE(t.IsCompleted()) << "every condition met (there are none), but a required tile is closed";
  hidden[1]->SetVisibility(true);
  EXPECT_TRUE(t.IsCompleted());
  // One of 2 units committed takes completion back, although the required tiles still count as
  // open.
  t.AddCondition(ResourceType::Wood, 2).SetActuallyValue(1);
  EXPECT_FALSE(t.IsCompleted());
  t.Conditions()[0]->SetActuallyValue(2);
  EXPECT_TRUE(t.IsCompleted());
  TileForOpening& bare = holder->AddTileForOpening();
  EXPECT_TRUE(bare.IsCompleted());
}

TEST_F(OpeningFixture, CandidateStateReplacesTheScenesConditionsWithTheRecords) {
  TileForOpening& t = Candidate(holder, hidden[0]);
  t.AddCondition(ResourceType::Wood, 3);
  t.AddCondition(ResourceType::Stone, 2);
  TileForOpeningState stored;
  // Three stored entries meet two authored ones, so the list has to grow to the record's length as
  // well as take its types.
  stored.conditions = {{ResourceType::Iron, 4, 4}, {ResourceType::Plank, 1, 0}, {ResourceType::GreenGem, 9, 2}};
  t.SetState(stored);
  ASSERT_EQ(t.Conditions().size(), 3u);
  EXPECT_EQ(t.Conditions()[0]->GetResourceType(), ResourceType::Iron);
  EXPECT_EQ(t.Conditions()[0]->CurrentValue().Value(), 4);
  EXPECT_EQ(t.Conditions()[2]->TargetValue(), 9);
  const TileForOpeningState back = t.GetState();
  ASSERT_EQ(back.conditions.size(), 3u);
  EXPECT_EQ(back.conditions[2].actuallyValue, 2);

  t.SetState(TileForOpeningState{});
  EXPECT_EQ(t.Conditions().size(), 3u) << "a record without conditions changes nothing";
}

TEST_F(OpeningFixture, CandidateTargetsTheTopOfItsPlanetTile) {
  Tile* tile = hidden[0]->GetComponent<Tile>();
  tile->SetExtrusionHeight(0.3f);
  TileForOpening& t = Candidate(holder, hidden[0]);
  EXPECT_EQ(t.GetCacheTile(), tile);
  EXPECT_EQ(t.GetTileFaceCenter(), tile->FaceCenter());
  EXPECT_EQ(t.GetTileUp(), tile->GetTransform().Up());
}
