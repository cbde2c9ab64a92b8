// The editor's document edits and history, and reading the loader's refusals back to a tile.
#include <gtest/gtest.h>

#include <string>

#include "app/LevelLoader.h"
#include "editor/EditorSession.h"
#include "editor/LevelDocument.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"
#include "support/RunProgram.h"

using editor::LevelDocument;
using json = nlohmann::json;

namespace {

// Reads the file afresh on each call, so a test can change its copy without affecting another.
json Demo() { return ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json").json; }

/// The loader's message for `doc` ("" when it loads).
std::string LoaderRefusal(const json& doc) {
  // Building a level needs an asset root and preferences, so both are set up here. The in-memory
  // store keeps the run off the disk.
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  std::string message;
  {
    // The inner block destroys the scene while the preferences are still set and before the planet
    // list is cleared.
    engine::Scene scene("refusal");
    try {
      // The name given here is the one LocateError is given later to read the message. Only a
      // LevelError counts as a refusal; another exception would escape and fail the test.
      BuildLevel(scene, ParseLevelFile("lvl.json", doc.dump()));
    } catch (const LevelError& e) {
      message = e.what();
    }
  }
  // The planet list is static and would carry over into the next call. The preferences pointer is
  // reset before store goes out of scope, or it would be left dangling.
  Hexsphere::planetInstances.clear();
  engine::SetPrefs(nullptr);
  return message;
}

}  // namespace

TEST(LevelDocument, HeightsStepWithinTheLoadersRangeAndPlainTilesLeaveTheList) {
  LevelDocument doc = LevelDocument::NewPlanet(2, "t");
  // The tiles are passed out of order on purpose, to show that the list is sorted by tile and not
  // by order of painting.
  doc.PaintHeight({7, 3}, editor::HeightEdit::Raise, 0.1f);
  doc.PaintHeight({7}, editor::HeightEdit::Raise, 0.2f);
  // Kept in tile order and rounded, not 0.30000001192092896.
  EXPECT_EQ(doc.Json()["planet"]["tiles"].dump(), R"([{"height":0.1,"tile":3},{"height":0.3,"tile":7}])");
  // The 25 asked for is held to the upper limit of 10.
  doc.PaintHeight({7}, editor::HeightEdit::Flatten, 25.0f);
  EXPECT_FLOAT_EQ(doc.Height(7), 10.0f);
  // Tile 3 stood at 0.1, so lowering it by 0.1 brings it back to 0 and its entry disappears.
  doc.PaintHeight({3}, editor::HeightEdit::Lower, 0.1f);
  EXPECT_EQ(doc.TileSetting(3), nullptr) << "a tile back at its defaults has no entry";
  // Subtracting 4 from the default cost of 1 stops at 1, which is the default again, so nothing is
  // stored. Adding 4 afterwards gives 1 + 4 = 5.
  doc.PaintPathCost({5}, editor::CostEdit::Subtract, 4);
  EXPECT_EQ(doc.TileSetting(5), nullptr) << "the cost stays at least 1";
  doc.PaintPathCost({5}, editor::CostEdit::Add, 4);
  EXPECT_EQ(doc.PathCost(5), 5);
  // Groups count from 0, so GroupCount() is the first index without a colour.
  EXPECT_FALSE(doc.PaintGroup({5}, doc.GroupCount())) << "a group needs its colour";
  EXPECT_EQ(LoaderRefusal(doc.Json()), "");
}

TEST(LevelDocument, UndoAndRedoWalkWholeDocumentsAndANewEditDropsTheRedo) {
  LevelDocument doc(Demo());
  const json original = doc.Json();
  doc.PaintHeight({21}, editor::HeightEdit::Raise, 0.01f);
  const json raised = doc.Json();
  // The history now holds two edits, the height and the tree. Two undos lead back to the original
  // and the third has nothing left to undo.
  doc.Place(editor::ObjectKind::Tree, 24, editor::PlanetNeighbours(2));
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Json(), raised);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Json(), original);
  EXPECT_FALSE(doc.Undo());
  ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(doc.Json(), raised);
  doc.SetWalkable({0}, true);  // no change: no history entry, the redo stays
  EXPECT_TRUE(doc.CanRedo());
  // One redo was left, the tree. A real edit discards it, since it belonged to a document that no
  // longer follows from this one.
  doc.PaintGroup({30}, 3);
  EXPECT_FALSE(doc.CanRedo());

  // A drag's changes are one edit.
  const json before = doc.Json();
  // Tiles 31 and 32 share one history entry and tile 33 has its own, so two undos reach the state
  // before the stroke. With an entry per call, they would leave tile 31 painted.
  doc.BeginStroke();
  doc.PaintGroup({31}, 3);
  doc.PaintGroup({32}, 3);
  doc.EndStroke();
  doc.PaintGroup({33}, 3);
  ASSERT_TRUE(doc.Undo());
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Json(), before);
}

TEST(LevelDocument, PlacingFollowsTheLoadersRulesAndAHiddenTileComesWithAWayToOpenIt) {
  const auto around = editor::PlanetNeighbours(2);
  LevelDocument doc(Demo());
  using editor::ObjectKind;
  struct Case {
    ObjectKind kind;
    int tile;
    bool allowed;
  } cases[] = {
      {ObjectKind::Tree, 19, false},   // a source stands there
      {ObjectKind::Tree, 21, false},   // the character's start
      {ObjectKind::Start, 16, false},  // a hidden tile
      {ObjectKind::Start, 19, false},  // holds a source
      {ObjectKind::Hidden, 16, false}, // already hidden
      {ObjectKind::Hidden, 21, false}, // the start
      {ObjectKind::Enemy, 10, false},  // an enemy is there
      {ObjectKind::Tree, 24, true},
      {ObjectKind::Water, 24, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(doc.CanPlace(c.kind, c.tile, around), c.allowed) << editor::kObjectKindNames[static_cast<int>(c.kind)] << " on " << c.tile;

  // A hidden tile next to the start gets a holder beside it with one condition.
  const int hidden = around[21][0];
  ASSERT_TRUE(doc.Place(ObjectKind::Hidden, hidden, around));
  EXPECT_EQ(LoaderRefusal(doc.Json()), "");
  // Counts the candidates leading to the new tile across all holders, so a second, duplicate way
  // to open it would fail too.
  int offers = 0;
  for (const json& holder : doc.Json()["holders"])
    for (const json& c : holder["candidates"])
      if (c["nextTile"] == hidden) {
        ++offers;
        EXPECT_EQ(c["conditions"].size(), 1u);
      }
  EXPECT_EQ(offers, 1);
  // Removing a hidden tile takes what refers to it along: the loader still accepts the level.
  LevelDocument demo(Demo());
  ASSERT_TRUE(demo.RemoveAt(20));
  // dump() without arguments writes no spaces, so the text searched for has none after the colon
  // either.
  EXPECT_EQ(demo.Json().dump().find("\"nextTile\":20"), std::string::npos);
  EXPECT_EQ(LoaderRefusal(demo.Json()), "");
  // Removes a second tile from the same document, so the level has to stay loadable after both
  // removals.
  ASSERT_TRUE(demo.RemoveAt(16));  // the tutorial's first tile
  EXPECT_EQ(LoaderRefusal(demo.Json()), "");
}

// Each case spoils one value of the demo and expects the loader's message to lead to a tile. That
// tile can be the bad value itself, as with 400, or the place of the entry holding it: a
// weaponLevel of 0 for the first enemy must lead to 10, where that enemy stands.
TEST(LevelDocument, TheLoadersRefusalIsReadBackToTheTileItNames) {
  struct Case {
    const char* what;
    const char* pointer;
    json value;
    int tile;
  } cases[] = {
      {"a tile's height", "/planet/tiles/3/height", "high", 3},
      {"an enemy's weapon", "/enemies/0/weaponLevel", 0, 10},
      {"the start on a hidden tile", "/player/tile", 16, 16},
      {"a candidate far from its holder", "/holders/0/candidates/0/nextTile", 9, 9},
      {"a hidden-tile entry", "/hiddenTiles/2", 400, 400},
  };
  for (const Case& c : cases) {
    json doc = Demo();
    doc[json::json_pointer(c.pointer)] = c.value;
    const std::string message = LoaderRefusal(doc);
    // Without a refusal there would be no message to locate, so the case ends here. The next
    // ASSERT likewise guards reading the optional tile.
    ASSERT_FALSE(message.empty()) << c.what;
    const editor::ErrorPlace place = editor::LocateError(doc, "lvl.json", message);
    ASSERT_TRUE(place.tile.has_value()) << c.what << ": " << message;
    EXPECT_EQ(*place.tile, c.tile) << c.what << ": " << message;
  }
}
