// The character delivering from its inventory to the conditions of the input place it stands in.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/time/Time.h"
#include "player/InteractFixture.h"

using namespace interacttest;
using R = ResourceType;

TEST(BatchSize, GrowsTenfoldPerDigitOfTheNeedBeyondTheSecondAndNeverExceedsWhatIsHeldOrNeeded) {
  struct Case {
    int need, held, size, batch;
  };
  // A need of 100 to 999 has one digit beyond the second, so a size of 5 becomes 50; for 120 that
  // is then cut to the 30 held. The largest int has ten digits and gives 5 * 10^8, which still
  // fits an int. A negative need is the smallest of the three values and comes back unchanged.
  for (const Case c : {Case{1, 1000, 5, 1}, Case{4, 1000, 5, 4}, Case{99, 1000, 5, 5}, Case{100, 1000, 5, 50},
                       Case{999, 1000, 5, 50}, Case{1000, 100000, 5, 500}, Case{9999, 100000, 5, 500},
                       Case{10000, 100000, 5, 5000}, Case{99999, 100000, 5, 5000}, Case{120, 30, 5, 30},
                       Case{70, 200, 5, 5}, Case{150, 1000, 3, 30}, Case{0, 100, 5, 0}, Case{50, 0, 5, 0},
                       Case{2147483647, 2147483647, 5, 500000000}, Case{-3, 10, 5, -3}}) {
    EXPECT_EQ(Player::GetBatchSize(c.need, c.held, c.size), c.batch) << c.need << " " << c.held << " " << c.size;
  }
}

namespace {

// A power of two is exact in binary, so adding up frames brings no rounding into the tick times.
constexpr float kFrame = 1.0f / 256.0f;  // fine frames, so tick times show the 0.05 s period

// Sets up one place and one inventory, then turns each change of a held amount into a Tick, so the
// tests can check sizes, order and times of batches.
class Delivering : public InteractFixture {
 protected:
  /// A place 3 units ahead with conditions of `demands`, the character holding `held`.
  void Make(const std::vector<std::pair<R, int>>& demands, const std::vector<std::pair<R, int>>& held) {
    // The place is built on an empty demand that it shares with the fixture; the conditions added
    // next are in it before the character enters.
    Build([&] { place = MakePlace("Place", {0, 1, 3}, demand); });
    for (auto [type, target] : demands) demand.Add(type, target);
    for (auto [type, amount] : held) {
      Inv().AddResourceByType(type, amount);
      // Following starts after the amount is added, so filling the inventory is not recorded as a
      // tick.
      Follow(type);
    }
  }
  /// Records every tick's batch for `type` with the game time it was taken.
  void Follow(R type) {
    // The callback keeps this pointer, which stays valid because a std::map does not move its
    // entries when other kinds are added. A drop from 200 to 150 is recorded as 50 units.
    int* last = &lastHeld[type];
    *last = Held(type);
    Inv().GetResourcesByType(type).SubscribeValueChanged([this, type, last](int v) {
      ticks.push_back({type, *last - v, engine::Time::GameTime()});
      *last = v;
    });
  }
  void Enter() { Teleport({0, 0, 2.5f}); }
  void Leave() { Teleport({0, 0, -3.0f}); }
  std::vector<int> Batches(R type) const {
    std::vector<int> out;
    for (const Tick& t : ticks)
      if (t.type == type) out.push_back(t.units);
    return out;
  }

  struct Tick {
    R type;
    int units;
    double time;
  };
  Demand demand;
  InputPlace* place = nullptr;
  std::vector<Tick> ticks;
  std::map<R, int> lastHeld;
};

struct BatchCase {
  const char* what;
  R type;
  int target, held;
  std::vector<int> batches;
};

class DeliveringBatches : public Delivering, public ::testing::WithParamInterface<BatchCase> {};

}  // namespace

// A condition keeps two counts: ActuallyValue rises as soon as a batch is sent, CurrentValue only
// when it lands.
TEST_P(DeliveringBatches, TicksOfTheBatchRuleCommittedAtOnceCountedOnArrival) {
  const BatchCase& c = GetParam();
  Make({{c.type, c.target}}, {{c.type, c.held}});
  Condition& condition = *demand.conditions[0];
  std::vector<int> arrived;
  condition.CurrentValue().SubscribeValueChanged([&](int v) { arrived.push_back(v); });
  Enter();
  Run(1.0, kFrame);

  EXPECT_EQ(Batches(c.type), c.batches);
  int sent = 0;
  for (int b : c.batches) sent += b;
  EXPECT_EQ(condition.ActuallyValue(), sent);
  EXPECT_EQ(Held(c.type), c.held - sent);
  EXPECT_TRUE(P().isInInputPlace);
  // Ticks 0.05 s apart (to the next frame).
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    EXPECT_GE(ticks[i].time - ticks[i - 1].time, 0.05 - 1e-9);
    EXPECT_LE(ticks[i].time - ticks[i - 1].time, 0.05 + kFrame + 1e-9);
  }
  // Nothing lands before 0.9 s of flight; everything has landed 1.2 s after it was sent.
  if (sent > 0) {
    // The last batch decides this: for 12 stone it leaves 0.1 s after the first, so it cannot land
    // before 1.0 s.
    EXPECT_LT(condition.CurrentValue().Value(), sent);
  }
  // The last of the 15 wood batches leaves at about 0.7 s and has landed by about 1.9 s, well
  // within the 2.3 s run in total.
  Run(1.3, kFrame);
  EXPECT_EQ(arrived.size(), c.batches.size());
  EXPECT_EQ(condition.CurrentValue().Value(), sent);
  EXPECT_EQ(condition.GetNeedResource(), c.target - sent);
  EXPECT_EQ(Batches(c.type).size(), c.batches.size()) << "the routine has ended";
}

// For 120 wood the first batch is 50; the 70 left has only two digits, so fourteen batches of 5
// follow. Tests are named after the resource type, so each case needs a different one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveringBatches,
    ::testing::Values(BatchCase{"120 wood from 200", R::Wood, 120, 200,
                                {50, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
                      BatchCase{"30 stone from 12", R::Stone, 30, 12, {5, 5, 2}},
                      BatchCase{"nothing held", R::Plank, 10, 0, {}}),
    [](const auto& info) { return std::string(ResourceTypeName(info.param.type)); });

TEST_F(Delivering, TheFifteenthTickOfA120WoodDeliveryComesAtSevenTenthsOfASecond) {
  Make({{R::Wood, 120}}, {{R::Wood, 200}});
  Enter();
  Run(1.0, kFrame);
  ASSERT_EQ(ticks.size(), 15u);
  // Fifteen ticks have 14 gaps of 0.05 s, and each gap may run over by up to one frame.
  EXPECT_NEAR(ticks[14].time - ticks[0].time, 0.7, 14 * kFrame);
  EXPECT_EQ(Held(R::Wood), 80);
  // The condition counts as completed while the last batches are still in flight, so completion
  // goes by what was sent.
  EXPECT_TRUE(demand.conditions[0]->IsCompleted());
}

TEST_F(Delivering, TwoConditionsFillSideBySideAndTheirTicksInterleave) {
  Make({{R::Wood, 12}, {R::Stone, 4}}, {{R::Wood, 20}, {R::Stone, 10}});
  Enter();
  // Shorter than the 0.05 s period, so only the first batch of each routine can fall within it.
  Run(0.03, kFrame);
  ASSERT_EQ(ticks.size(), 2u) << "both routines take their first batch in the same step";
  EXPECT_EQ(ticks[0].time, ticks[1].time);
  Run(1.5, kFrame);
  EXPECT_EQ(Batches(R::Wood), (std::vector<int>{5, 5, 2}));
  EXPECT_EQ(Batches(R::Stone), (std::vector<int>{4}));
  // Filled conditions drop out of GetCondition but stay in demand.conditions, which is still
  // indexed below.
  EXPECT_TRUE(demand.GetCondition().empty());
  EXPECT_EQ(demand.conditions[0]->CurrentValue().Value(), 12);
  EXPECT_EQ(demand.conditions[1]->CurrentValue().Value(), 4);
  EXPECT_EQ(Held(R::Wood), 8);
  EXPECT_EQ(Held(R::Stone), 6);
}

TEST_F(Delivering, WalkingOutStopsTheTicksButWhatIsInFlightStillLandsAndWalkingBackResumes) {
  Make({{R::Wood, 120}}, {{R::Wood, 200}});
  Condition& condition = *demand.conditions[0];
  Enter();
  // The ticks fall at about 0, 0.05, 0.10 and 0.15 s, which sends 50 + 3 * 5 = 65. The next is due
  // at 0.20 s, after the character has left.
  Run(0.17, kFrame);  // four ticks: 50 and three of 5
  Leave();
  Run(0.02, kFrame);
  EXPECT_FALSE(P().isInInputPlace);
  const int committed = condition.ActuallyValue();
  EXPECT_EQ(committed, 65);
  Run(1.3, kFrame);
  EXPECT_EQ(condition.ActuallyValue(), committed) << "nothing more is sent";
  EXPECT_EQ(condition.CurrentValue().Value(), committed);
  EXPECT_EQ(Held(R::Wood), 200 - committed);

  Enter();
  // The 55 still needed go as eleven batches of 5 over about 0.5 s, and the last lands at most 1.2
  // s later.
  Run(2.0, kFrame);
  EXPECT_EQ(condition.CurrentValue().Value(), 120);
  EXPECT_EQ(Held(R::Wood), 80);
}

TEST_F(Delivering, TwoPlacesForOneKindNeverTakeMoreThanIsHeld) {
  Demand other;
  Build([&] {
    place = MakePlace("Place", {-0.3f, 1, 3}, demand);
    MakePlace("Other place", {0.3f, 1, 3}, other);
  });
  demand.Add(R::Wood, 40);
  other.Add(R::Wood, 40);
  Inv().AddResourceByType(R::Wood, 23);
  Enter();
  Run(2.0, kFrame);
  // Both places draw on the same 23 units, in batches capped by what is left, such as four of 5
  // and one of 3. How they are shared out is left open, so only the sums are checked.
  EXPECT_EQ(Held(R::Wood), 0);
  EXPECT_EQ(demand.conditions[0]->ActuallyValue() + other.conditions[0]->ActuallyValue(), 23);
  EXPECT_EQ(demand.conditions[0]->CurrentValue().Value() + other.conditions[0]->CurrentValue().Value(), 23);
}
