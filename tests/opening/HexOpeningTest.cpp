/*
 * Follows a candidate from being offered, through being shown and paid for, to its tile popping
 * in, and checks the records of holders and tiles. Most tests drive the conditions by hand,
 * committing units first and letting them arrive second. The holder raises its event on an arrival
 * that fills a count while everything is committed, and a subscriber then calls Open, which
 * removes the input place and group and makes the tile visible. Record tests load matching,
 * foreign, overlong and damaged data. Animation, spawning and haptics need Run, because they
 * follow in later frames.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "core/JsonHelper.h"
#include "core/StateIdError.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/visual/MeshRenderer.h"
#include "inventory/ResourceSpawner.h"
#include "opening/OpeningFixture.h"

using engine::SceneObject;
using openingtest::OpeningFixture;

namespace {

// What the character does at an input place: commit a batch at once, count it on arrival.
void Commit(Condition& c, int units) { c.SetActuallyValue(c.ActuallyValue() + units); }
// Setting the value notifies subscribers directly, so the tile may already be open when this call
// returns.
void Arrive(Condition& c, int units) { c.CurrentValue().SetValue(c.CurrentValue().Value() + units); }

// Joins the two texts of each line with nothing in between, so the slash in a result such as "0/5"
// belongs to one of the texts themselves.
std::vector<std::string> LineTexts(GroupConditionView* group) {
  std::vector<std::string> texts;
  for (auto& line : group->Lines()) texts.push_back(line->currentValueText->Text() + line->targetValueText->Text());
  return texts;
}

class HexOpeningTest : public OpeningFixture {
 protected:
  /// Opens the candidate the way the game manager does when the holder says it is complete.
  void OpenOnComplete(HexOpeningCondition* on) {
    // The candidate is noted before Open runs, so met counts each report, even one for a tile that
    // is already open.
    on->SubscribeOnAllConditionsMet([this](HexOpeningCondition* h, TileForOpening* t) {
      met.push_back(t);
      h->Open(t);
    });
  }
  std::vector<TileForOpening*> met;
};

}  // namespace

TEST_F(HexOpeningTest, OffersCandidatesWhoseTileIsClosedAndWhoseRequiredTilesAreOpen) {
  TileForOpening& plain = Candidate(holder, hidden[0]);
  TileForOpening& waiting = Candidate(holder, hidden[1], {hidden[0]});
  // Added without a tile to open, so it must appear in neither result.
  TileForOpening& nowhere = holder->AddTileForOpening();
  (void)nowhere;
  TileForOpening& emptyRequirement = Candidate(holder, hidden[2]);
  emptyRequirement.tilesForActivation.emplace_back();

  EXPECT_EQ(holder->GetTileForOpeningForActivation(Closed()),
            (std::vector<TileForOpening*>{&plain, &emptyRequirement}));
  // Opening this tile changes two answers at once: plain drops out because its own tile is now
  // open, and waiting comes in because its requirement is met.
  hidden[0]->SetVisibility(true);
  EXPECT_EQ(holder->GetTileForOpeningForActivation(Closed()),
            (std::vector<TileForOpening*>{&waiting, &emptyRequirement}));
  // Candidates are matched against the closed tiles passed in, so an empty list offers nothing,
  // whatever the scene looks like.
  EXPECT_TRUE(holder->GetTileForOpeningForActivation({}).empty());
}

TEST_F(HexOpeningTest, ShowsAnInputPlaceOnTheEdgeFacingTheTileAndAGroupAboveIt) {
  TileForOpening& t = Candidate(holder, hidden[0]);
  t.AddCondition(ResourceType::Wood, 5);
  t.AddCondition(ResourceType::Stone, 1500);
  t.AddCondition(ResourceType::Iron, 2);
  EXPECT_FALSE(holder->HasActiveInputPlace());
  Show(holder, t);
  ASSERT_TRUE(holder->HasActiveInputPlace());
  // Remembered before the extrusion is changed below: the group is expected to stay where the face
  // was when it was shown, while the input place's target follows the tile.
  const glm::vec3 faceAtShow = t.GetTileFaceCenter();

  InputPlace* place = holder->GetInputPlace(&t);
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->Object().Parent(), &holder->Object());
  EXPECT_TRUE(place->Object().CompareTag("InputPlace"));
  Tile* hex = holder->GetComponent<Tile>();
  const glm::vec3 dir = hidden[0]->GetTransform().Position() - hex->GetTransform().Position();
  const glm::vec3 up = hex->GetTransform().Up();
  // Dropping the part of the direction along up keeps the place in the plane of the holder's face,
  // even if the neighbour lies higher or lower.
  const glm::vec3 flat = engine::math::ProjectOnPlane(dir, up);
  // Half the distance between the centres reaches the border between the tiles, and half of 0.4 is
  // taken off to stay on the holder's side. With centres 2 apart the offset would be 1 - 0.2 =
  // 0.8. The 0.001 below lifts the place just off the face.
  const float offset = glm::length(dir) * 0.5f - 0.4f * 0.5f;
  const glm::vec3 expected = hex->FaceCenter() + glm::normalize(flat) * offset + up * 0.001f;
  EXPECT_LT(glm::distance(place->GetTransform().Position(), expected), 1e-4f);
  EXPECT_LT(glm::distance(place->GetTransform().Forward(), glm::normalize(flat)), 1e-4f);
  EXPECT_EQ(place->GetDemanding(), &t);
  Tile* next = hidden[0]->GetComponent<Tile>();
  EXPECT_EQ(place->TargetPosition(), next->FaceCenter());
  next->SetExtrusionHeight(0.5f);
  EXPECT_EQ(place->TargetPosition(), next->FaceCenter()) << "asked anew each time";
  EXPECT_EQ(place->VectorUp(), next->GetTransform().Up());

  GroupConditionView* group = holder->GetGroupConditionView(&t);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Object().Parent(), &holder->Object());
  EXPECT_LT(glm::distance(group->GetTransform().Position(), faceAtShow), 1e-5f);
  ASSERT_EQ(group->Lines().size(), 3u);
  // Lines stack upwards from the group's origin in condition order, at heights 0, 0.3 and 0.6.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(group->Lines()[i]->GetTransform().LocalPosition().y, 0.3f * static_cast<float>(i), 1e-6f);
  EXPECT_EQ(LineTexts(group), (std::vector<std::string>{"0/5", "0/1500", "0/2"}));
  EXPECT_EQ(group->Lines()[1]->iconImage->GetSprite()->name, "Stone");

  Run(0.05f);
  EXPECT_LT(group->GetTransform().LocalScale().x, 1.0f) << "the group pops in";
  Run(0.4f);
  EXPECT_EQ(group->GetTransform().LocalScale(), glm::vec3(1.0f));

  // Later texts take the short form; the first one was plain.
  Commit(*t.Conditions()[1], 1500);
  Arrive(*t.Conditions()[1], 1500);
  EXPECT_EQ(LineTexts(group)[1], "1.5K/1500");

  // Showing the candidate again must be refused with a single log line and leave the existing
  // place alone.
  engine::ScopedMemoryLog log;
  Show(holder, t);
  EXPECT_EQ(log->Lines().size(), 1u);
  int places = 0;
  for (SceneObject* o : scene.AllObjects()) places += o->Name() == "InputPlace" ? 1 : 0;
  EXPECT_EQ(places, 1) << "a candidate is never shown twice";
}

// The group exists even with nothing to list, so a null group tells callers that the candidate is
// not on show, not that it has no conditions.
TEST_F(HexOpeningTest, CandidateWithoutConditionsGetsAnEmptyGroup) {
  TileForOpening& t = Candidate(holder, hidden[0]);
  Show(holder, t);
  ASSERT_NE(holder->GetGroupConditionView(&t), nullptr);
  EXPECT_TRUE(holder->GetGroupConditionView(&t)->Lines().empty());
}

TEST_F(HexOpeningTest, OnlyTheArrivalThatCompletesACountWithEverythingCommittedOpens) {
  TileForOpening& t = Candidate(holder, hidden[0]);
  Condition& wood = t.AddCondition(ResourceType::Wood, 5);
  Condition& stone = t.AddCondition(ResourceType::Stone, 3);
  Show(holder, t);
  GroupConditionView* group = holder->GetGroupConditionView(&t);
  std::vector<std::string> linesAtRaise;
  // This handler reads the group, so it has to be subscribed ahead of the one that opens the tile
  // and takes the group away; the test relies on handlers running in the order they subscribed.
  holder->SubscribeOnAllConditionsMet([&](HexOpeningCondition*, TileForOpening*) { linesAtRaise = LineTexts(group); });
  OpenOnComplete(holder);
  int opened = 0;
  hidden[0]->SubscribeOpenEvent([&] { ++opened; });

  Commit(wood, 5);
  Arrive(wood, 5);
  EXPECT_TRUE(met.empty()) << "wood is all there, but stone is not committed yet";
  Commit(stone, 3);
  // Everything is committed by now, but 2 of 3 stones fill no count, so this arrival must not
  // raise the event.
  Arrive(stone, 2);
  EXPECT_TRUE(met.empty());
  Arrive(stone, 1);
  ASSERT_EQ(met, std::vector<TileForOpening*>{&t});
  EXPECT_EQ(linesAtRaise, (std::vector<std::string>{"5/5", "3/3"})) << "the line shows the arrival first";
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(hidden[0]->Visibility());
  EXPECT_TRUE(hidden[0]->Object().ActiveSelf());
  EXPECT_FALSE(holder->HasActiveInputPlace());
  EXPECT_EQ(holder->GetGroupConditionView(&t), nullptr);

  // Opening stops the watching: a late arrival raises nothing.
  Arrive(wood, 0);
  // Going down to 2 and back to 3 reaches the target a second time, which would raise the event
  // again if the holder were still watching.
  stone.CurrentValue().SetValue(2);
  stone.CurrentValue().SetValue(3);
  EXPECT_EQ(met.size(), 1u);
  // The holder's own lookups are empty right after Open; the objects themselves are looked for in
  // the scene only after a few frames.
  Run(0.1f);
  EXPECT_EQ(scene.Find("InputPlace"), nullptr);
  EXPECT_EQ(scene.Find("Group"), nullptr);
}

// The event needs every unit committed but only one count filled: the 2 stones open the tile while
// all 4 wood are still on their way.
TEST_F(HexOpeningTest, ArrivalsStillInFlightAfterTheOpeningRaiseNothing) {
  TileForOpening& t = Candidate(holder, hidden[0]);
  Condition& wood = t.AddCondition(ResourceType::Wood, 4);
  Condition& stone = t.AddCondition(ResourceType::Stone, 2);
  Show(holder, t);
  OpenOnComplete(holder);
  Commit(wood, 4);
  Commit(stone, 2);
  Arrive(stone, 2);  // completes stone's count with everything committed
  EXPECT_EQ(met.size(), 1u);
  // Wood now fills its count as well, 4 of 4 with everything committed, and only the end of the
  // watching keeps met at 1.
  Arrive(wood, 4);
  EXPECT_EQ(met.size(), 1u);
}

TEST_F(HexOpeningTest, TwoHoldersOpeningOneTileTheSecondOnlyTidiesUp) {
  // The neighbour in slot 3 becomes a second holder, and the candidates of both lead to the same
  // hidden tile.
  Tile* other = holder->GetComponent<Tile>()->neighborTiles.at(3).Get();
  auto* second = other->Object().AddComponent<HexOpeningCondition>();
  TileForOpening& a = Candidate(holder, hidden[0]);
  a.AddCondition(ResourceType::Wood, 1);
  TileForOpening& b = Candidate(second, hidden[0]);
  b.AddCondition(ResourceType::Stone, 1);
  Show(holder, a);
  Show(second, b);
  OpenOnComplete(holder);
  OpenOnComplete(second);
  int opened = 0;
  hidden[0]->SubscribeOpenEvent([&] { ++opened; });

  Commit(*a.Conditions()[0], 1);
  Arrive(*a.Conditions()[0], 1);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(second->HasActiveInputPlace()) << "the other holder keeps its input place and group";
  EXPECT_NE(second->GetGroupConditionView(&b), nullptr);
  // The candidate is no longer offered, since its tile is open, yet the place already shown for it
  // stays until it is completed.
  EXPECT_TRUE(second->GetTileForOpeningForActivation(Closed()).empty());

  // Completing the second candidate still reports and still goes through Open, which clears its
  // place and group; the tile, being visible already, sends no second open event.
  Commit(*b.Conditions()[0], 1);
  Arrive(*b.Conditions()[0], 1);
  EXPECT_EQ(met.size(), 2u);
  EXPECT_FALSE(second->HasActiveInputPlace());
  EXPECT_EQ(second->GetGroupConditionView(&b), nullptr);
  EXPECT_EQ(opened, 1) << "an open tile does not open again";
  EXPECT_TRUE(hidden[0]->Object().ActiveSelf());
}

TEST_F(HexOpeningTest, StateIsTheHoldersNameAndItsCandidatesInOrder) {
  Candidate(holder, hidden[0]).AddCondition(ResourceType::Wood, 3);
  Candidate(holder, hidden[1]).AddCondition(ResourceType::Stone, 2);
  const HexOpeningConditionState state = holder->GetState();
  EXPECT_EQ(state.id, "Home");
  ASSERT_EQ(state.tilesForOpening.size(), 2u);
  EXPECT_EQ(state.tilesForOpening[1].conditions.at(0).resourceType, ResourceType::Stone);

  HexOpeningConditionState stored = state;
  // Three of 3 committed, so the condition has to be complete as soon as the record is loaded.
  stored.tilesForOpening[0].conditions[0].actuallyValue = 3;
  holder->SetState(stored);
  EXPECT_TRUE(holder->tileForOpenings[0]->Conditions()[0]->IsCompleted());

  HexOpeningConditionState foreign = stored;
  foreign.id = "Elsewhere";
  try {
    holder->SetState(foreign);
    ADD_FAILURE() << "another holder's record was applied";
  } catch (const StateIdError& e) {
    EXPECT_STREQ(e.what(), "Invalid state id 'Elsewhere' for HexOpeningCondition with 'Home'");
  }

  // With no candidates inside, the record is passed over despite its foreign id, so an empty
  // default record does not count as a mismatch.
  foreign.tilesForOpening.clear();
  EXPECT_NO_THROW(holder->SetState(foreign)) << "a record without candidates is no record";

  // More stored candidates than the scene has: what fits is applied, the rest is reported.
  HexOpeningConditionState longer = state;
  longer.tilesForOpening[1].conditions[0].actuallyValue = 1;
  longer.tilesForOpening.push_back(state.tilesForOpening[0]);
  // The exception comes after the fitting entries are applied: the second candidate already holds
  // its 1 unit, and the scene's list stays at two instead of growing.
  EXPECT_THROW(holder->SetState(longer), std::runtime_error);
  EXPECT_EQ(holder->tileForOpenings[1]->Conditions()[0]->ActuallyValue(), 1);
  EXPECT_EQ(holder->tileForOpenings.size(), 2u);
}

TEST_F(HexOpeningTest, OpeningPopsTheTileInThenSpawnsThenPlaysTheHaptic) {
  HiddenTile* tile = hidden[0];
  // This value comes back below as the haptic's sharpness, while intensity 0.2 and duration 0.02
  // do not come from the test's setup.
  tile->freq = 0.7f;
  SceneObject* spawnerObject = scene.CreateObject("Spawner", &tile->GetTransform());
  auto* spawner = spawnerObject->AddComponent<ResourceSpawner>();
  spawner->resource = engine::Template("Tree", [](SceneObject&) {});
  // Deactivated after the spawner is attached, so that SetVisibility has to switch the object on
  // itself.
  tile->Object().SetActive(false);
  int opened = 0;
  tile->SubscribeOpenEvent([&] { ++opened; });
  const glm::vec3 scale = tile->GetTransform().LocalScale();

  tile->SetVisibility(true);
  EXPECT_TRUE(tile->Object().ActiveSelf());
  EXPECT_EQ(opened, 1);
  // Only the drawn tile pops in: what stands on the tile keeps its place and size.
  auto* look = tile->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(look, nullptr);
  // The drawn size is 0 before any frame has run, so the tile does not flash at full size before
  // it grows.
  EXPECT_EQ(look->DrawScale(), 0.0f);
  EXPECT_EQ(tile->GetTransform().LocalScale(), scale);
  // At 0.3 s the pop is still under way, so neither tree nor haptic may have happened; both must
  // have by 0.45 s in total.
  Run(0.3f);
  EXPECT_EQ(scene.Find("Tree"), nullptr);
  EXPECT_EQ(device.played, 0);
  Run(0.15f);
  ASSERT_NE(scene.Find("Tree"), nullptr);
  // The tree hangs on the tile and not on the spawner, so it stays when the spawner's object goes
  // away.
  EXPECT_EQ(scene.Find("Tree")->Parent(), &tile->Object());
  EXPECT_EQ(scene.Find("Spawner"), nullptr);
  EXPECT_EQ(look->DrawScale(), 1.0f);
  EXPECT_EQ(device.played, 1);
  EXPECT_FLOAT_EQ(device.lastIntensity, 0.2f);
  EXPECT_FLOAT_EQ(device.lastSharpness, 0.7f);
  EXPECT_FLOAT_EQ(device.lastDuration, 0.02f);

  // Showing a visible tile again must change nothing: no second event and no new scale.
  tile->SetVisibility(true);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(tile->GetTransform().LocalScale(), scale);
}

TEST_F(HexOpeningTest, LoadingAnOpenTileSpawnsAtOnceWithoutAnimationEventOrHaptic) {
  HiddenTile* tile = hidden[1];
  auto* spawner = scene.CreateObject("Spawner", &tile->GetTransform())->AddComponent<ResourceSpawner>();
  spawner->resource = engine::Template("Rock", [](SceneObject&) {});
  tile->Object().SetActive(false);
  int opened = 0;
  tile->SubscribeOpenEvent([&] { ++opened; });

  // A record with another tile's id is refused before it has any effect, so the tile stays closed.
  EXPECT_THROW(tile->SetState(HiddenTileState{"Hidden 0", true}), StateIdError);
  EXPECT_FALSE(tile->Visibility());
  tile->SetState(HiddenTileState{"Hidden 1", true});
  EXPECT_TRUE(tile->Visibility());
  EXPECT_TRUE(tile->Object().ActiveSelf());
  // No frame has run since SetState, so the spawn must have happened inside that call.
  EXPECT_NE(scene.Find("Rock"), nullptr);
  EXPECT_EQ(tile->GetTransform().LocalScale(), glm::vec3(1.0f));
  // Longer than the 0.45 s within which a normal opening has finished, so a delayed event or
  // haptic would have shown up by now.
  Run(0.5f);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(device.played, 0);
  const HiddenTileState state = tile->GetState();
  EXPECT_EQ(state.id, "Hidden 1");
  EXPECT_TRUE(state.visibility);

  // Loading a closed record also deactivates the tile's object, not just its visibility flag.
  hidden[2]->SetState(HiddenTileState{"Hidden 2", false});
  EXPECT_FALSE(hidden[2]->Object().ActiveSelf());
}

TEST_F(HexOpeningTest, AConditionLineHidesByShrinkingAndShowsAtOnce) {
  TileForOpening& t = Candidate(holder, hidden[0]);
  t.AddCondition(ResourceType::Wood, 1);
  Show(holder, t);
  // Gives the group's pop-in time to finish before the line's own shrinking is tested.
  Run(0.5f);
  ConditionView* line = holder->GetGroupConditionView(&t)->Lines().at(0).Get();
  // Hiding only starts the shrinking, and the line still counts as visible until that ends;
  // showing takes effect in the same call.
  line->SetVisibility(false);
  EXPECT_TRUE(line->Visibility());
  Run(0.25f);
  EXPECT_FALSE(line->Visibility());
  line->SetVisibility(true);
  EXPECT_TRUE(line->Visibility());
}

TEST_F(HexOpeningTest, DamagedStoredMembersKeepTheAuthoredConditionAndNeverCompleteIt) {
  // One damaged input: first is raw JSON put in the first candidate's slot, and the other members
  // say what its condition must hold after loading.
  struct Case {
    const char* name;
    std::string first;   // the stored first candidate
    int target, committed;  // of its condition after the load
    ResourceType type;
  };
  auto candidate = [](const std::string& condition) { return R"({"conditions":[)" + condition + "]}"; };
  // The authored condition is 3 wood with 0 committed, and each member falls back on its own: a
  // bad target keeps 3 while a readable amount of 2 is still taken. An amount above the target
  // becomes 0 and is not cut down to it, because turning 7 into 3 would complete the condition.
  const std::vector<Case> cases = {
      {"readable", candidate(R"({"resourceType":0,"targetValue":3,"actuallyValue":2})"), 3, 2, ResourceType::Wood},
      {"target of the wrong type", candidate(R"({"resourceType":0,"targetValue":"x","actuallyValue":2})"), 3, 2,
       ResourceType::Wood},
      {"target missing", candidate(R"({"resourceType":0,"actuallyValue":2})"), 3, 2, ResourceType::Wood},
      {"negative target", candidate(R"({"resourceType":0,"targetValue":-4,"actuallyValue":0})"), 3, 0,
       ResourceType::Wood},
      {"amount over the target", candidate(R"({"resourceType":0,"targetValue":3,"actuallyValue":7})"), 3, 0,
       ResourceType::Wood},
      {"negative amount", candidate(R"({"resourceType":0,"targetValue":3,"actuallyValue":-7})"), 3, 0,
       ResourceType::Wood},
      {"unknown resource", candidate(R"({"resourceType":42,"targetValue":3,"actuallyValue":1})"), 3, 1,
       ResourceType::Wood},
      {"condition not an object", candidate("5"), 3, 0, ResourceType::Wood},
      {"candidate not an object", "[1]", 3, 0, ResourceType::Wood},
      {"huge numbers", candidate(R"({"resourceType":0,"targetValue":99999999999,"actuallyValue":99999999999})"), 3, 0,
       ResourceType::Wood},
      {"thousands of conditions", candidate([] {
         // One entry plus 5000 more, each complete by itself. The list must be dropped as a whole,
         // so that the authored wood condition remains and nothing counts as paid.
         std::string many = R"({"resourceType":1,"targetValue":1,"actuallyValue":1})";
         for (int i = 0; i < 5000; ++i) many += R"(,{"resourceType":1,"targetValue":1,"actuallyValue":1})";
         return many;
       }()),
       3, 0, ResourceType::Wood},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading replaces conditions, so each case needs newly authored candidates; otherwise values
    // from the case before would pass for fallbacks.
    holder->tileForOpenings.clear();
    Candidate(holder, hidden[0]).AddCondition(ResourceType::Wood, 3);
    Candidate(holder, hidden[1]).AddCondition(ResourceType::Stone, 2);
    // The damaged candidate comes first and a readable one second, so the last check shows that
    // damage neither spills over nor shifts the positions.
    const std::string text = R"({"id":"Home","tilesForOpening":[)" + c.first +
                             R"(,{"conditions":[{"resourceType":1,"targetValue":2,"actuallyValue":1}]}]})";
    std::vector<std::string> problems;
    auto state = JsonHelper::FromJsonRecord<HexOpeningConditionState>(text, &problems);
    ASSERT_TRUE(state);
    // A missing member falls back silently, as in a readable record, while every other kind of
    // damage must be reported.
    EXPECT_EQ(problems.empty(), std::string(c.name) == "readable" || std::string(c.name) == "target missing")
        << (problems.empty() ? "" : problems[0]);
    holder->SetState(*state);
    const Condition& first = *holder->tileForOpenings[0]->Conditions().at(0);
    EXPECT_EQ(first.TargetValue(), c.target);
    EXPECT_EQ(first.ActuallyValue(), c.committed);
    EXPECT_EQ(first.GetResourceType(), c.type);
    EXPECT_FALSE(first.IsCompleted()) << "damage opens nothing";
    EXPECT_EQ(holder->tileForOpenings[1]->Conditions().at(0)->ActuallyValue(), 1) << "the readable one is applied";
  }
}
