// Change notification of ObservableValue: equality, order, snapshots and failing subscribers.
#include "core/ObservableValue.h"

#include <limits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A named member function can be matched again when unsubscribing, which the tests below need and
// a lambda cannot offer.
struct Recorder {
  std::vector<int> seen;
  void Handle(int v) { seen.push_back(v); }
};

TEST(ObservableValueTest, NotifiesOnlyOnChangeWithTheNewValue) {
  ObservableValue<int> value(3);
  std::vector<int> first, second;
  int readInside = 0;
  // Reads the value from inside the callback, which proves that it is stored before subscribers
  // are called.
  value.SubscribeValueChanged([&](int v) { first.push_back(v); readInside = value; });
  value.SubscribeValueChanged([&](int v) { second.push_back(v); });

  value.SetValue(3);
  EXPECT_TRUE(first.empty());
  value.SetValue(8);
  value.SetValue(8);
  EXPECT_EQ(first, std::vector<int>{8});
  EXPECT_EQ(second, std::vector<int>{8});
  EXPECT_EQ(readInside, 8);
  int asInt = value;
  EXPECT_EQ(asInt, 8);
}

// A plain == would call NaN different from itself and notify on each repeat. Counted through: NaN
// to NaN gives 0 calls, 0.0 gives 1, -0.0 adds none, and NaN again gives 2.
TEST(ObservableValueTest, NaNEqualsNaNAndZerosAreEqual) {
  ObservableValue<float> value(std::numeric_limits<float>::quiet_NaN());
  int calls = 0;
  value.SubscribeValueChanged([&](float) { ++calls; });
  value.SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(calls, 0);
  value.SetValue(0.0f);
  value.SetValue(-0.0f);
  EXPECT_EQ(calls, 1);
  value.SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(calls, 2);
}

TEST(ObservableValueTest, ThrowingSubscriberStopsTheRestAndKeepsTheValue) {
  ObservableValue<int> value(0);
  bool laterCalled = false;
  value.SubscribeValueChanged([](int) { throw std::runtime_error("boom"); });
  value.SubscribeValueChanged([&](int) { laterCalled = true; });
  // The exception reaches the caller of SetValue, but the new value is already stored and is not
  // rolled back.
  EXPECT_THROW(value.SetValue(5), std::runtime_error);
  EXPECT_FALSE(laterCalled);
  EXPECT_EQ(value.Value(), 5);
}

TEST(ObservableValueTest, ChangesToTheListDuringARaiseApplyFromTheNextChange) {
  ObservableValue<int> value(0);
  Recorder removed, added;
  bool once = true;
  // Swaps the two recorders while change 1 is being raised. That raise goes on with the list it
  // began with, so the removed one still sees 1 and the added one first sees 2.
  value.SubscribeValueChanged([&](int) {
    if (!once) return;
    once = false;
    value.UnsubscribeValueChanged(&removed, &Recorder::Handle);
    value.SubscribeValueChanged(&added, &Recorder::Handle);
  });
  value.SubscribeValueChanged(&removed, &Recorder::Handle);

  value.SetValue(1);
  value.SetValue(2);
  EXPECT_EQ(removed.seen, std::vector<int>{1});
  EXPECT_EQ(added.seen, std::vector<int>{2});
}

TEST(ObservableValueTest, UnsubscribeMatchesBoundMemberButNotAFreshClosure) {
  ObservableValue<int> value(0);
  Recorder recorder;
  value.SubscribeValueChanged(&recorder, &Recorder::Handle);
  value.SubscribeValueChanged(&recorder, &Recorder::Handle);
  int closureCalls = 0;
  value.SubscribeValueChanged([&](int) { ++closureCalls; });

  value.UnsubscribeValueChanged(engine::Callback<int>::Bind(&recorder, &Recorder::Handle));
  // This lambda has the same text as the registered one but is a separate object, so nothing
  // matches and the call is ignored.
  value.UnsubscribeValueChanged([&](int) { ++closureCalls; });  // never registered
  value.SetValue(4);
  EXPECT_EQ(recorder.seen, std::vector<int>{4});  // one of the two registrations is left
  EXPECT_EQ(closureCalls, 1);
  // What remains is one recorder registration and the closure.
  EXPECT_EQ(value.SubscriberCount(), 2u);
}

TEST(ObservableValueTest, UnsubscribeRemovesTheMostRecentRegistration) {
  struct Named {
    std::vector<char>* order;
    char name;
    void Handle(int) { order->push_back(name); }
  };
  std::vector<char> order;
  Named a{&order, 'a'}, b{&order, 'b'};
  ObservableValue<int> value(0);
  value.SubscribeValueChanged(&a, &Named::Handle);
  value.SubscribeValueChanged(&b, &Named::Handle);
  value.SubscribeValueChanged(&a, &Named::Handle);
  // From a, b, a the last entry goes, which leaves a, b. Removing the first instead would leave b,
  // a, so the order tells which one went.
  value.UnsubscribeValueChanged(&a, &Named::Handle);
  value.SetValue(1);
  EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));
}

TEST(ObservableValueTest, HoldsObjectReferencesByIdentity) {
  // Both hold 1, so the notification for &b shows that the pointers are compared and not what they
  // point to.
  int a = 1, b = 1;
  ObservableValue<int*> value(&a);
  int calls = 0;
  value.SubscribeValueChanged([&](int*) { ++calls; });
  value.SetValue(&a);
  value.SetValue(&b);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(value.Type(), typeid(int*));
}

}  // namespace
