/*
 * Pins down how an Event keeps and calls its list of callbacks. Equality between callbacks decides
 * what Unsubscribe removes, so the first tests settle when two are equal. The others cover
 * duplicates, changes to the list during a Raise, and exceptions.
 */
#include "engine/events/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Callback;
using engine::Event;

namespace {

struct Listener {
  std::vector<int> seen;
  void Handle(int v) { seen.push_back(v); }
};

}  // namespace

TEST(Event, MemberBindingsOfTheSamePairAreEqualAndUnsubscribe) {
  Event<int> event;
  Listener a, b;
  event.Subscribe(&a, &Listener::Handle);
  event.Subscribe(&b, &Listener::Handle);
  // Two separate Bind calls compare equal, which is why the Unsubscribe below works without a
  // stored callback.
  EXPECT_TRUE(Callback<int>::Bind(&a, &Listener::Handle) == Callback<int>::Bind(&a, &Listener::Handle));
  EXPECT_FALSE(Callback<int>::Bind(&a, &Listener::Handle) == Callback<int>::Bind(&b, &Listener::Handle));
  event.Unsubscribe(&a, &Listener::Handle);
  event.Raise(7);
  EXPECT_TRUE(a.seen.empty());
  EXPECT_EQ(b.seen, std::vector<int>{7});
}

TEST(Event, ClosureIsEqualOnlyToItselfAndItsCopies) {
  Event<> event;
  int calls = 0;
  Callback<> cb = [&] { ++calls; };
  Callback<> lookalike = [&] { ++calls; };
  event.Subscribe(cb);
  event.Unsubscribe(lookalike);  // a fresh closure is not the registered one
  event.Raise();
  EXPECT_EQ(calls, 1);
  Callback<> copy = cb;
  event.Unsubscribe(copy);
  event.Raise();
  EXPECT_EQ(calls, 1);
}

TEST(Event, UnsubscribeRemovesTheMostRecentEqualRegistration) {
  Event<int> event;
  std::vector<std::string> order;
  Callback<int> x = [&](int) { order.push_back("x"); };
  Callback<int> y = [&](int) { order.push_back("y"); };
  event.Subscribe(x);
  event.Subscribe(y);
  event.Subscribe(x);
  // The list is x, y, x. Taking the last x leaves x, y, while taking the first would leave y, x,
  // so the order shows which one went.
  event.Unsubscribe(x);
  event.Raise(0);
  EXPECT_EQ(order, (std::vector<std::string>{"x", "y"}));
}

TEST(Event, RaiseCallsTheListAsItWasWhenTheRaiseBegan) {
  Event<> event;
  std::vector<std::string> order;
  Callback<> later = [&] { order.push_back("later"); };
  Callback<> added = [&] { order.push_back("added"); };
  // Changes the list in the middle of a Raise. The running Raise still calls later and does not
  // call added; the next one sees the new list. There first subscribes added once more, which
  // again has no effect on the Raise under way.
  Callback<> first = [&] {
    order.push_back("first");
    event.Unsubscribe(later);
    event.Subscribe(added);
  };
  event.Subscribe(first);
  event.Subscribe(later);
  event.Raise();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "later"}));
  order.clear();
  event.Raise();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "added"}));
}

TEST(Event, ExceptionStopsTheRaiseAndReachesTheCaller) {
  Event<> event;
  int after = 0;
  event.Subscribe(Callback<>([] { throw std::runtime_error("boom"); }));
  // Subscribed after the throwing callback, so a count of 0 shows that the Raise ended at the
  // exception.
  event.Subscribe(Callback<>([&] { ++after; }));
  EXPECT_THROW(event.Raise(), std::runtime_error);
  EXPECT_EQ(after, 0);
}
