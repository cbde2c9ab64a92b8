/*
 * Checks how NPC progress is written to the settings store and brought back at the next start. A
 * test either plays a little and saves, or writes records itself, then restarts the scene and
 * builds it again so that the loader applies the stored text. The store outlives the scene while
 * NPCs and conditions do not, so progress crosses a restart through that text alone. Two tests
 * repeat this with both start orders, because the outcome must not depend on whether loader or NPC
 * starts first.
 */
#include <gtest/gtest.h>

#include "NpcFixture.h"
#include "core/StateIdError.h"
#include "engine/log/Log.h"
#include "opening/ResourceOutNpc.h"
#include "opening/ScientistNpc.h"

using namespace npctest;

namespace {

const std::string kKey = "npcsLevel1";

// The NPC pointers belong to the current scene. Restart destroys it without resetting them, so
// they must not be used until the next Build has assigned them again.
class NpcStoreTest : public NpcFixture {
 protected:
  /// The trader (5 wood, 2 stone for 3 planks) and the scientist (1 wood); the loader restores
  /// the NPCs in its start, before or after theirs, and the game-over screen starts last.
  void Build(bool loaderFirst = true) {
    scene->Build([&] {
      AddPlayer();
      if (loaderFirst) scene->CreateObject("GameManager")->AddComponent<NpcLoader>();
      trader = AddNpc<ResourceOutNpc>("Trader", {{R::Wood, 5}, {R::Stone, 2}});
      trader->outputResourceType = R::Plank;
      trader->outputResourceSize = 3;
      scientist = AddNpc<ScientistNpc>("Scientist", {{R::Wood, 1}});
      if (!loaderFirst) scene->CreateObject("GameManager")->AddComponent<NpcLoader>();
      AddGameOver();
    });
    Frame();
  }
  static NpcState Record(const std::string& id, std::vector<ConditionState> conditions, bool completed) {
    return NpcState{id, std::move(conditions), completed};
  }
  // Bypasses the NPCs, so a test can begin from a state of its choice. It has to run before Build,
  // where the loader reads the key.
  void Store(const std::vector<NpcState>& records) { SaveStore::SaveStates(records, kKey); }
  Condition& Of(ANpc* npc, std::size_t i) { return *npc->conditions.at(i); }

  ResourceOutNpc* trader = nullptr;
  ScientistNpc* scientist = nullptr;
};

// Commits 3 units but lands 2, so the two counters differ at saving. The record holds just the
// committed amount and loading sets both counters from it: 3 and 2 become 3 and 3. Otherwise a
// unit already given up by its deliverer would be lost.
TEST_F(NpcStoreTest, SavedProgressComesBackAtTheNextStart) {
  Build();
  Commit(Of(trader, 0), 3);
  Arrive(Of(trader, 0), 2);  // one unit still in flight when the game is left
  NpcStore::SaveNpc(*scene, "Level1");
  // The whole text is compared because it is the save format: member names and the resource
  // numbers (wood 0, stone 1) are what stored games contain.
  EXPECT_EQ(store->GetString(kKey, ""),
            R"({"Items":[{"id":"Trader","conditions":[{"resourceType":0,"targetValue":5,"actuallyValue":3},)"
            R"({"resourceType":1,"targetValue":2,"actuallyValue":0}],"isCompleted":false},)"
            R"({"id":"Scientist","conditions":[{"resourceType":0,"targetValue":1,"actuallyValue":0}],"isCompleted":false}]})");

  Restart();
  Build();
  EXPECT_TRUE(trader->Object().ActiveSelf());
  EXPECT_EQ(Of(trader, 0).ActuallyValue(), 3);
  EXPECT_EQ(Of(trader, 0).CurrentValue().Value(), 3);  // what was in flight counts as arrived
  EXPECT_EQ(trader->groupConditionView->Lines()[0]->currentValueText->Text(), "3");
  EXPECT_EQ(trader->GetCondition().size(), 2u);
  // Still watched: the rest completes it as usual.
  trader->Hello(player);
  // Wood goes from the restored 3 to 5 of 5, stone from 0 to 2 of 2. Completion follows only if
  // restored conditions still report their changes to the trader.
  Commit(Of(trader, 0), 2);
  Arrive(Of(trader, 0), 2);
  Commit(Of(trader, 1), 2);
  Arrive(Of(trader, 1), 2);
  EXPECT_TRUE(trader->IsCompleted());
}

// An NPC that is inactive at saving gets no record, and on loading a missing record means it has
// left. An empty list and an absent key must therefore lead to opposite results.
TEST_F(NpcStoreTest, AnNpcGoneAtSavingIsGoneAfterLoadingOnceTheSceneHasRecords) {
  Build();
  trader->Object().SetActive(false);  // as after paying out
  NpcStore::SaveNpc(*scene, "Level1");
  Restart();
  Build();
  EXPECT_FALSE(trader->Object().ActiveSelf());
  EXPECT_TRUE(scientist->Object().ActiveSelf());

  // Every NPC gone: an empty array is stored, and loading it removes them all ...
  scientist->Object().SetActive(false);
  NpcStore::SaveNpc(*scene, "Level1");
  EXPECT_EQ(store->GetString(kKey, ""), R"({"Items":[]})");
  Restart();
  Build();
  EXPECT_FALSE(trader->Object().ActiveSelf());
  EXPECT_FALSE(scientist->Object().ActiveSelf());

  // ... whereas a scene never saved keeps every NPC.
  store->DeleteKey(kKey);
  Restart();
  Build();
  EXPECT_TRUE(trader->Object().ActiveSelf());
  EXPECT_TRUE(scientist->Object().ActiveSelf());
}

// Restored amounts already stand at their targets, which could pass for a last arrival. The
// completed flag must keep that from paying planks or logging the scientist's line a second time,
// in both start orders.
TEST_F(NpcStoreTest, CompletedRecordsRemoveTheGroupAndNeverRerunTheReaction) {
  engine::ScopedMemoryLog log;
  Store({Record("Trader", {{R::Wood, 5, 5}, {R::Stone, 2, 2}}, true),
         Record("Scientist", {{R::Wood, 1, 1}}, true)});
  for (bool loaderFirst : {true, false}) {
    SCOPED_TRACE(loaderFirst);
    Restart();
    Build(loaderFirst);
    Run(0.5f);
    EXPECT_FALSE(trader->Object().ActiveSelf());  // had paid out
    EXPECT_TRUE(scientist->Object().ActiveSelf());
    EXPECT_TRUE(scientist->IsCompleted());
    EXPECT_EQ(scientist->groupConditionView.Get(), nullptr);
    EXPECT_TRUE(ScreenShown()) << "a won game shows its ending again, without rerunning the reaction";
    // The count goes 1, 0, 1 and so reaches its target again after loading, which must not set off
    // the reaction either.
    Arrive(Of(scientist, 0), -1);
    Arrive(Of(scientist, 0), 1);
    EXPECT_EQ(Count(R::Plank), 0);
  }
  EXPECT_EQ(log->CountStartingWith("[info] Ученый"), 0);
}

// The game was left while the last units flew: nothing is left to deliver, so the NPC completes
// right after loading, the same way whichever of it and the loader starts first.
TEST_F(NpcStoreTest, ARecordWithEverythingCommittedCompletesOnceAfterLoadingInEitherStartOrder) {
  // Amounts equal the targets while the completed flag is still false. Loading counts the units as
  // landed, so no later arrival will come to trigger completion; restoring and starting have to
  // bring it about between them.
  Store({Record("Trader", {{R::Wood, 5, 5}, {R::Stone, 2, 2}}, false),
         Record("Scientist", {{R::Wood, 1, 1}}, false)});
  for (bool loaderFirst : {true, false}) {
    SCOPED_TRACE(loaderFirst);
    // A new log for each pass, since the line is expected once per start order and a shared log
    // would reach 2.
    engine::ScopedMemoryLog log;
    Restart();
    Build(loaderFirst);
    Run(2.0f);
    EXPECT_TRUE(trader->IsCompleted());
    EXPECT_EQ(Count(R::Plank), 3);  // paid to the scene's character, never greeted
    EXPECT_FALSE(trader->Object().ActiveSelf());
    EXPECT_TRUE(scientist->IsCompleted());
    EXPECT_EQ(scientist->groupConditionView.Get(), nullptr);
    EXPECT_TRUE(ScreenShown());  // the screen's own start did not hide it again
    EXPECT_EQ(log->Count("[info] Ученый получил все что тербуется"), 1);
    EXPECT_EQ(log->CountStartingWith("[error]"), 0);
  }
}

// A state with another NPC's id is refused before anything changes, so amounts and completion stay
// as they were. A matching one is written into the existing condition objects, index by index.
TEST_F(NpcStoreTest, SetStateChecksTheIdAndUpdatesConditionsInPlaceByPosition) {
  Build();
  // The address has to survive because landing callbacks, such as the one in the fixture's
  // Deliver, hold a reference to the condition across frames.
  Condition* first = &Of(trader, 0);
  try {
    trader->SetState(Record("Scientist", {{R::Wood, 5, 4}}, true));
    FAIL() << "no error";
  } catch (const StateIdError& e) {
    EXPECT_STREQ(e.what(), "Invalid state id 'Scientist' for NPC with 'Trader'");
  }
  EXPECT_FALSE(trader->IsCompleted());
  EXPECT_EQ(first->ActuallyValue(), 0);

  // Fewer stored conditions: the rest keep the scene's values.
  trader->SetState(Record("Trader", {{R::Cactus, 4, 1}}, false));
  EXPECT_EQ(&Of(trader, 0), first);
  EXPECT_EQ(first->GetResourceType(), R::Cactus);
  EXPECT_EQ(first->TargetValue(), 4);
  EXPECT_EQ(first->CurrentValue().Value(), 1);
  EXPECT_EQ(Of(trader, 1).GetResourceType(), R::Stone);
  EXPECT_EQ(Of(trader, 1).TargetValue(), 2);
  EXPECT_FALSE(trader->IsCompleted());
  EXPECT_EQ(trader->GetState().conditions.size(), 2u);
}

// Each text goes through the same cycle: store, load in a new scene, check the error line and what
// the trader kept, then save and look for the original text under the side key.
TEST_F(NpcStoreTest, StoredDataThatDoesNotFitIsReportedAndKept) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // start of the error line
    bool traderActive;
    int traderCommitted;
  };
  // The surplus third condition is reported and left out, while the first still counts and leaves
  // 1 wood committed.
  const std::string extra =
      R"({"Items":[{"id":"Trader","conditions":[{"resourceType":0,"targetValue":5,"actuallyValue":1},)"
      R"({"resourceType":1,"targetValue":2,"actuallyValue":0},{"resourceType":2,"targetValue":9,"actuallyValue":3}],)"
      R"("isCompleted":false},{"id":"Scientist","conditions":[],"isCompleted":false}]})";
  const std::string stranger =
      R"({"Items":[{"id":"Trader","conditions":[],"isCompleted":false},{"id":"Stranger","conditions":[],"isCompleted":false},)"
      R"({"id":"Scientist","conditions":[],"isCompleted":false}]})";
  // The first of the two records wins, so the expected amount is 2 and not 4.
  const std::string twice =
      R"({"Items":[{"id":"Trader","conditions":[{"resourceType":0,"targetValue":5,"actuallyValue":2}]},)"
      R"({"id":"Trader","conditions":[{"resourceType":0,"targetValue":5,"actuallyValue":4}]},{"id":"Scientist"}]})";
  // The target is pasted in as raw JSON, which lets a case put a quoted string where a number
  // belongs.
  auto member = [](const std::string& target, int committed) {
    return R"({"Items":[{"id":"Trader","conditions":[{"resourceType":0,"targetValue":)" + target +
           R"(,"actuallyValue":)" + std::to_string(committed) +
           R"(}],"isCompleted":false},{"id":"Scientist","conditions":[],"isCompleted":false}]})";
  };
  // The unknown resource number is dropped by itself: the condition stays on wood and the record's
  // amount of 1 is still taken over.
  const std::string kind42 =
      R"({"Items":[{"id":"Trader","conditions":[{"resourceType":42,"targetValue":5,"actuallyValue":1}],)"
      R"("isCompleted":false},{"id":"Scientist","conditions":[],"isCompleted":false}]})";
  // Errors are matched by the start of the line. With the wrongly typed target the authored 5
  // stays in force and 3 committed units fit it; with 9 against 5 the amount itself is refused and
  // stays 0.
  for (const Case& c : {Case{"not json", "not json", "[error] Load npcsLevel1: ", true, 0},
                        Case{"extra conditions", extra,
                             "[error] Load npcsLevel1: record of NPC 'Trader' holds 3 conditions, the NPC has 2", true,
                             1},
                        Case{"unknown id", stranger, "[error] Load npcsLevel1: no NPC with id 'Stranger'", true, 0},
                        Case{"two records", twice, "[error] Load npcsLevel1: two records with id 'Trader'", true, 2},
                        // JSON, but not the wrapper: which NPCs were saved is unknown, nobody goes.
                        Case{"empty object", "{ }", "[error] Load npcsLevel1: stored text is not an object", true, 0},
                        Case{"null items", R"({"Items":null})", "[error] Load npcsLevel1: stored text is not", true, 0},
                        Case{"lower-case items", R"({"items":[]})", "[error] Load npcsLevel1: stored text is not", true,
                             0},
                        Case{"items a number", R"({"Items":5})", "[error] Load npcsLevel1: stored text is not", true, 0},
                        Case{"items not records", R"({"Items":[5,"Trader"]})",
                             "[error] Load npcsLevel1: member 'Items[0]': expected an object", true, 0},
                        // A damaged member keeps the authored value; an amount over the target is none.
                        Case{"target of the wrong type", member(R"("x")", 3),
                             "[error] Load npcsLevel1: member 'targetValue': expected an integer", true, 3},
                        Case{"amount over the target", member("5", 9),
                             "[error] Load npcsLevel1: member 'actuallyValue': 9 is outside 0..5", true, 0},
                        Case{"unknown resource", kind42, "[error] Load npcsLevel1: member 'resourceType': 42 is out",
                             true, 1}}) {
    SCOPED_TRACE(c.name);
    store->SetString(kKey, c.text);
    engine::ScopedMemoryLog log;
    Restart();
    Build();
    EXPECT_EQ(log->CountStartingWith(c.error), 1);
    EXPECT_EQ(trader->Object().ActiveSelf(), c.traderActive);
    EXPECT_TRUE(scientist->Object().ActiveSelf());
    EXPECT_EQ(Of(trader, 0).ActuallyValue(), c.traderCommitted);
    EXPECT_EQ(Of(trader, 0).TargetValue(), 5);
    EXPECT_EQ(Of(trader, 0).GetResourceType(), R::Wood);
    // Nothing the player had is lost: the text moves aside at the next save.
    NpcStore::SaveNpc(*scene, "Level1");
    EXPECT_EQ(store->GetString(kKey + ".unreadable", ""), c.text);
    // The side copy and what SaveStore remembers of the text both outlive the scene, so they are
    // cleared to start the next case afresh.
    store->DeleteKey(kKey + ".unreadable");
    SaveStore::ForgetUnreadable();
  }
}

}  // namespace
