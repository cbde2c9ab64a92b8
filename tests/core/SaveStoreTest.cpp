// Saving and loading wrapped arrays of records, matching by id, and the id check of SetState.
#include "core/SaveStore.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/HiddenTileState.h"
#include "core/PrefsFixture.h"
#include "core/StateIdError.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"

namespace {

// A scene object that checks ids the way the hidden tiles do.
class FakeTile : public StateSerializable<HiddenTileState> {
 public:
  // Tiles in one test share the vector behind `order`, so the sequence of pushes shows the order
  // in which records reach different objects. The pointer is not owned: the vector has to outlive
  // the tile.
  FakeTile(std::string name, std::vector<std::string>* order) : name_(std::move(name)), order_(order) {}
  std::string GetId() const override { return name_; }
  HiddenTileState GetState() const override { return {name_, open}; }
  void SetState(const HiddenTileState& state) override {
    // The check runs before anything changes. For a foreign id it throws, so `open` keeps its
    // value and no name is pushed, which RecordForAnotherObjectRaisesTheIdErrorAndAppliesNothing
    // relies on.
    StateIdError::Check(state.id, StateOwnerKind::HiddenTile, name_);
    open = state.visibility;
    order_->push_back(name_);
  }
  bool open = false;

 private:
  std::string name_;
  std::vector<std::string>* order_;
};

class SaveStoreTest : public PrefsFixture {
 protected:
  // Declared before the tiles, so it is destroyed after them and the pointers they hold stay valid
  // for their whole life.
  std::vector<std::string> order;
  FakeTile a{"A", &order}, b{"B", &order};
  int supplierCalls = 0;
  std::function<std::vector<FakeTile*>()> Supplier() {
    return [this] {
      // Counting happens inside the lambda, when LoadState calls it, not when Supplier() builds
      // it. A count of 0 therefore means that the load ended before asking for the scene's
      // objects.
      ++supplierCalls;
      return std::vector<FakeTile*>{&a, &b};
    };
  }
  void Load(const std::string& key) { SaveStore::LoadState<FakeTile, HiddenTileState>(key, Supplier()); }
};

TEST_F(SaveStoreTest, SaveStatesStoresTheWrappedArrayAndDumpsItOnlyAtDebugLevel) {
  engine::Scene scene("Level_1");
  engine::ScopedMemoryLog log;
  SaveStore::SaveStates(std::vector<std::string>{"Hex_1", "Hex_2"}, "openedTilesLevel_1");
  const std::string json = R"({"Items":["Hex_1","Hex_2"]})";
  EXPECT_EQ(Store().GetString("openedTilesLevel_1"), json);
  EXPECT_TRUE(log->Lines().empty()) << "every save would fill the log at the default level";

  const engine::LogLevel before = engine::Log::MinimumLevel();
  engine::Log::SetMinimumLevel(engine::LogLevel::Debug);
  SaveStore::SaveStates(std::vector<std::string>{"Hex_1", "Hex_2"}, "openedTilesLevel_1");
  // The level is set through static calls and would outlast this test, so the earlier one is put
  // back before the expectation below.
  engine::Log::SetMinimumLevel(before);
  EXPECT_TRUE(log->Contains("[debug] Key: openedTilesLevel_1 NameScene: Level_1 Json: " + json));
}

TEST_F(SaveStoreTest, LoadAppliesRecordsByIdInArrayOrderAndSkipsUnknownIds) {
  // The array runs B, Ghost, A while the supplier returns A, B. The expected order B, A can
  // therefore come only from walking the array.
  Store().SetString("k", R"({"Items":[{"id":"B","visibility":true},{"id":"Ghost","visibility":true},{"id":"A","visibility":false}]})");
  // Tile a starts open so that its record with visibility false makes a visible change; from the
  // default, a skipped record would look the same.
  a.open = true;
  engine::ScopedMemoryLog log;
  Load("k");
  EXPECT_EQ(order, (std::vector<std::string>{"B", "A"}));
  EXPECT_TRUE(b.open);
  EXPECT_FALSE(a.open);
  EXPECT_TRUE(log->Contains("[error] Load k: no object with id 'Ghost'; its record is skipped"));
}

TEST_F(SaveStoreTest, NothingStoredMeansNothingAsked) {
  Load("missing");
  // An object without "Items" is treated here like a missing key: the supplier is not called.
  Store().SetString("k", "{}");
  Load("k");
  EXPECT_EQ(supplierCalls, 0);

  // An empty list is still a stored value. Loading it calls the supplier once, though there is
  // nothing to apply.
  SaveStore::SaveStates(std::vector<HiddenTileState>{}, "k");
  EXPECT_EQ(Store().GetString("k"), R"({"Items":[]})");
  Load("k");
  EXPECT_EQ(supplierCalls, 1);
  EXPECT_TRUE(order.empty());
}

TEST_F(SaveStoreTest, WhatDoesNotFitIsSkippedWithOneErrorAndKeptBeforeTheNextWrite) {
  // The first two texts fail as a whole and apply nothing. In the third, B has a visibility of the
  // wrong type but is still applied, with the default for that member; in the fourth, just the
  // record without an object drops out.
  const struct {
    const char* stored;
    const char* reason;  // start of the error line's reason
    std::vector<std::string> applied;
  } cases[] = {
      {R"({"Items":[)", "", {}},
      {R"([1,2])", "", {}},
      {R"({"Items":[{"id":"B","visibility":"yes"},{"id":"A","visibility":true}]})", "", {"B", "A"}},
      {R"({"Items":[{"id":"Ghost","visibility":true},{"id":"A","visibility":true}]})", "no object with id 'Ghost'", {"A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // The rounds reuse the key "k", and what is remembered about unreadable text lives outside the
    // fixture's store, so it is dropped before each round.
    SaveStore::ForgetUnreadable();
    order.clear();
    Store().SetString("k", c.stored);
    engine::ScopedMemoryLog log;
    EXPECT_NO_THROW(Load("k"));
    EXPECT_EQ(order, c.applied);
    const int errors = log->CountStartingWith("[error]");
    EXPECT_EQ(errors, 1) << "one line";
    // With an empty reason the prefix is just "[error] Load k: ", so those rows check the key and
    // leave the wording open.
    EXPECT_EQ(log->CountStartingWith(std::string("[error] Load k: ") + c.reason), errors) << "naming the key";
    EXPECT_FALSE(Store().HasKey("k.unreadable")) << "kept only when the key is written";

    SaveStore::SaveStates(std::vector<std::string>{"A"}, "k");
    EXPECT_EQ(Store().GetString("k.unreadable"), c.stored);
    EXPECT_EQ(Store().GetString("k"), R"({"Items":["A"]})");
    // With the copy gone, the second save would create it again if it took the readable
    // {"Items":["A"]} for damage.
    Store().DeleteKey("k.unreadable");
    SaveStore::SaveStates(std::vector<std::string>{"B"}, "k");
    EXPECT_FALSE(Store().HasKey("k.unreadable")) << "a readable save is not kept again";
  }
}

TEST_F(SaveStoreTest, TwoObjectsOfOneNameAreReportedAndTheFirstGetsTheRecord) {
  // The twin would pass the id check as well, so the choice between the two objects is made by
  // LoadState's lookup.
  FakeTile twin{"A", &order};
  Store().SetString("k", R"({"Items":[{"id":"A","visibility":true}]})");
  engine::ScopedMemoryLog log;
  SaveStore::LoadState<FakeTile, HiddenTileState>("k", [&] { return std::vector<FakeTile*>{&a, &twin}; });
  EXPECT_TRUE(a.open);
  EXPECT_FALSE(twin.open);
  EXPECT_EQ(log->CountStartingWith("[error] Load k: two objects named 'A'"), 1);
  SaveStore::ForgetUnreadable();
}

TEST_F(SaveStoreTest, RecordForAnotherObjectRaisesTheIdErrorAndAppliesNothing) {
  try {
    a.SetState({"B", true});
    FAIL() << "no error";
  } catch (const StateIdError& e) {
    EXPECT_STREQ(e.what(), "Invalid state id 'B' for HiddenTile with 'A'");
  }
  EXPECT_FALSE(a.open);
  EXPECT_TRUE(order.empty());

  const struct {
    StateOwnerKind kind;
    const char* expected;
  } kinds[] = {
      {StateOwnerKind::HexOpeningCondition, "Invalid state id 'x' for HexOpeningCondition with 'y'"},
      {StateOwnerKind::Npc, "Invalid state id 'x' for NPC with 'y'"},
      {StateOwnerKind::CraftStation, "Invalid state id 'x' for CraftStation with 'y'"},
  };
  for (const auto& k : kinds) {
    try {
      StateIdError::Check("x", k.kind, "y");
      ADD_FAILURE() << k.expected;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), k.expected);
    }
  }
  EXPECT_NO_THROW(StateIdError::Check("Hex", StateOwnerKind::HiddenTile, "Hex"));
  // Ids are compared exactly, so a difference in case is enough to throw.
  EXPECT_THROW(StateIdError::Check("hex", StateOwnerKind::HiddenTile, "Hex"), StateIdError);
}

}  // namespace
