/*
 * Checks how a level file becomes a scene: the text goes through ReadLevelFile, then BuildLevel
 * fills an engine scene, and the tests inspect the objects found there. Refusal tests run the same
 * path and compare the LevelError text, which names the member at fault. Two tests build the demo
 * level through the loader and its planet a second time directly, then compare the two tile by
 * tile. The last test runs the whole program on levels it cannot load. The fixture's tests share
 * static state, the list of planet instances and the current settings store, which is set up again
 * for each of them.
 */
#include "app/LevelLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <glm/geometric.hpp>

#include "app/LevelContext.h"
#include "app/LevelNode.h"
#include "app/LevelPlanet.h"
#include "core/Constants.h"
#include "engine/assets/Assets.h"
#include "engine/controls/Joystick.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/MeshCollider.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/Sprite.h"
#include "inventory/ResourceController.h"
#include "inventory/ResourceSpawner.h"
#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/PlanetGrav.h"
#include "player/Player.h"
#include "player/UnitFixture.h"
#include "player/UnitMovementAsTransformVelocity.h"
#include "support/RunProgram.h"
#include "ui/GameUI.h"

namespace {

// Gives each test a directory of its own and a settings store in memory, so no test reads settings
// stored by another or by a player.
class LevelLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is static and outlives a scene, so planets of an earlier test could still be in it.
    Hexsphere::planetInstances.clear();
    engine::SetPrefs(store.get());
  }
  // The store is a member of the fixture and is destroyed after TearDown; the global pointer is
  // cleared first so that it never points at a dead store.
  void TearDown() override { engine::SetPrefs(nullptr); }

  // Each call writes to the same path, so a level has to be read before the next one is written.
  // The name level.json also matters to the test of the default scene name.
  std::string Write(const std::string& text) {
    const std::string path = dir.File("level.json");
    WriteFile(path, text);
    return path;
  }
  /// The refusal of `text`, without the file's name in front; empty when it loads.
  std::string RefusalOf(const std::string& text) {
    // The path is kept because the message is expected to start with it.
    const std::string path = Write(text);
    // Reading and building are both inside the try, since a refusal may come from either step.
    // Only LevelError counts as a refusal; an exception of another type leaves this function and
    // fails the test.
    try {
      LevelFile level = ReadLevelFile(path);
      engine::Scene scene(level.sceneName);
      BuildLevel(scene, level);
    } catch (const LevelError& e) {
      const std::string what = e.what();
      // rfind with position 0 can match only at the very start, so this is a test for a prefix.
      // The prefix must be there before it is cut off below.
      EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << what;
      // The 2 skips the colon and the space after the path, so "<path>: scene: the scene name is
      // empty" gives back "scene: the scene name is empty".
      return what.substr(path.size() + 2);
    }
    return {};
  }

  TempDir dir;
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
};

TEST_F(LevelLoaderTest, RefusalsNameThePlaceAndWhatIsWrong) {
  // The first text is 11 bytes long and breaks off where a value is due, so the error is at byte
  // 12, one past its end. The tile range follows from the detail level: 10 * 4^d + 2 tiles, which
  // for level 1 is 42, numbered 0 to 41. The tile entry with group 1 is refused because its level
  // lists no groupColors, which leaves group 0 alone.
  const struct {
    const char* level;
    const char* refusal;
  } cases[] = {
      {R"({"planet": )", "byte 12: not valid JSON"},
      {R"([])", "the top level: expected an object, found an array"},
      {R"({"planet": {"detailLevel": 1e999}})", "not valid JSON: a number is out of range"},
      {R"({"planet": {"detailLevel": 2}, "extra": 1})", "extra: unknown member"},
      {R"({"scene": 5, "planet": {"detailLevel": 2}})", "scene: expected a text, found a number"},
      {R"({"scene": ""})", "scene: the scene name is empty"},
      {R"({})", "the top level: missing member 'planet'"},
      {R"({"planet": {"detailLevel": 9}})", "planet.detailLevel: expected a whole number from 0 to 5, found 9"},
      {R"({"planet": {"detailLevel": 1, "tiles": [{"tile": 42}]}})",
       "planet.tiles[0].tile: expected a whole number from 0 to 41, found 42"},
      {R"({"planet": {"detailLevel": 1, "groupColors": ["green"]}})",
       "planet.groupColors[0]: expected a colour such as \"#3a7d44\", found \"green\""},
      {R"({"planet": {"detailLevel": 1, "tiles": [{"tile": 1, "group": 1}]}})",
       "planet.tiles[0].group: expected a whole number from 0 to 0, found 1"},
      {R"({"planet": {"detailLevel": 1, "tileColliders": "Cone"}})",
       "planet.tileColliders: 'Cone' is not one of Mesh, Sphere, Box"},
  };
  // A level that loads against expectation gives an empty text here, so it shows up as a mismatch
  // and not as a missing exception.
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(c.level), c.refusal) << c.level;
}

// Around tile 11 of a detail-3 planet: 12, 13, 35 and 36 touch it; 13 touches 12, 14, 35 and 42;
// 43 touches 42 but not 13.
TEST_F(LevelLoaderTest, OpeningMapSourcesAndCharacterRefusalsNameThePlace) {
  // Left open on purpose: it ends in a comma and a space, and the loop at the end of the test adds
  // one section and the closing brace. With the section "player": {} the file reads {"planet":
  // {"detailLevel": 3}, "player": {}}.
  const std::string planet = R"({"planet": {"detailLevel": 3}, )";
  const std::string wood = R"("conditions": [{"resource": "Wood", "amount": 8}])";
  // The tile comes as text because it is pasted into the JSON. An empty candidates text gives
  // "candidates": [], which is the case of a holder without candidates.
  auto holder = [&](const std::string& tile, const std::string& candidates) {
    return R"({"tile": )" + tile + R"(, "candidates": [)" + candidates + "]}";
  };
  // A comma is always put after nextTile, so rest must hold at least one member or the text would
  // not be valid JSON.
  auto candidate = [&](const std::string& next, const std::string& rest) {
    return R"({"nextTile": )" + next + ", " + rest + "}";
  };
  // Ends in a comma, so another section has to follow it. Tile 42 is a neighbour of 13 and 43 is
  // not, which lets one list serve both the accepted and the refused openings.
  const std::string hidden = R"("hiddenTiles": [42, 43], )";
  // The three nextTile refusals are told apart by the choice of tile: 12 touches 13 but is not
  // hidden, 43 is hidden but does not touch 13, and 13 itself is hidden but is the holder's own.
  // For capacity, 0.5 and 2.5 show that a fraction is refused and printed as found, not rounded
  // into the range. The last row expects an empty refusal, meaning that the level builds.
  const struct {
    std::string level;
    std::string refusal;
  } cases[] = {
      {R"("hiddenTiles": [11, 12, 11])", "hiddenTiles[2]: tile 11 is already hidden by hiddenTiles[0]"},
      {R"("hiddenTiles": [{"tile": 11, "freq": 2}])", "hiddenTiles[0].freq: expected a number from 0.0 to 1.0, found 2"},
      {R"("hiddenTiles": [{"tile": 11, "fre": 1}])", "hiddenTiles[0].fre: unknown member"},
      {R"("hiddenTiles": ["11"])", "hiddenTiles[0]: expected an object, found a text"},
      {hidden + R"("holders": [)" + holder("13", candidate("12", wood)) + "]",
       "holders[0].candidates[0].nextTile: tile 12 is not a hidden tile"},
      {R"("hiddenTiles": [13], "holders": [)" + holder("13", candidate("13", wood)) + "]",
       "holders[0].candidates[0].nextTile: a holder cannot open its own tile"},
      {hidden + R"("holders": [)" + holder("13", candidate("43", wood)) + "]",
       "holders[0].candidates[0].nextTile: tile 43 is not next to the holder's tile 13"},
      {hidden + R"("holders": [)" + holder("13", candidate("42", R"("requiredTiles": [11], )" + wood)) + "]",
       "holders[0].candidates[0].requiredTiles[0]: tile 11 is not a hidden tile"},
      {hidden + R"("holders": [)" + holder("13", candidate("42", R"("conditions": [{"resource": "Gold", "amount": 1}])")) + "]",
       "holders[0].candidates[0].conditions[0].resource: 'Gold' is not one of Wood, Stone, BlueGem, RedGem, Plank, "
       "Iron, WhiteEgg, Cactus, GreenGem"},
      {hidden + R"("holders": [)" + holder("13", candidate("42", R"("conditions": [{"resource": "Wood", "amount": 0}])")) + "]",
       "holders[0].candidates[0].conditions[0].amount: expected a whole number from 1 to 1000000, found 0"},
      {hidden + R"("holders": [)" +
           holder("13", candidate("42", R"("conditions": [{"resource": "Wood", "amount": 1}, {"resource": "Wood", "amount": 2}])")) + "]",
       "holders[0].candidates[0].conditions[1].resource: Wood is listed twice"},
      {hidden + R"("holders": [)" + holder("13", candidate("42", R"("conditions": [])")) + "]",
       "holders[0].candidates[0].conditions: expected at least one condition"},
      {hidden + R"("holders": [)" + holder("13", candidate("42", wood) + ", " + candidate("42", wood)) + "]",
       "holders[0].candidates[1].nextTile: tile 42 is already a candidate of this holder"},
      {hidden + R"("holders": [)" + holder("13", "") + "]", "holders[0].candidates: expected at least one candidate"},
      {hidden + R"("holders": [)" + holder("13", candidate("42", wood)) + ", " + holder("13", candidate("42", wood)) + "]",
       "holders[1].tile: tile 13 already holds the holder holders[0]"},
      {hidden + R"("holders": [)" + holder("13", candidate("42", R"("cost": 1, )" + wood)) + "]",
       "holders[0].candidates[0].cost: unknown member"},
      {R"("sources": [{"tile": 12, "resource": "Wood"}, {"tile": 12, "resource": "Stone"}])",
       "sources[1].tile: tile 12 already holds the source sources[0]"},
      {R"("sources": [{"tile": 12, "resource": "Wood", "model": "bush"}])",
       "sources[0].model: 'bush' is not one of tree, rock, gem, cactus, iron"},
      {R"("sources": [{"tile": 12, "resource": "Wood", "capacity": 0}])",
       "sources[0].capacity: expected a whole number from 1 to 1000000, found 0"},
      {R"("sources": [{"tile": 12, "resource": "Wood", "capacity": 0.5}])",
       "sources[0].capacity: expected a whole number from 1 to 1000000, found 0.5"},
      {R"("sources": [{"tile": 12, "resource": "Wood", "capacity": 2.5}])",
       "sources[0].capacity: expected a whole number from 1 to 1000000, found 2.5"},
      {R"("sources": [{"tile": 12}])", "sources[0]: missing member 'resource'"},
      {hidden + R"("player": {"tile": 42})", "player.tile: the character cannot start on the hidden tile 42"},
      {R"("sources": [{"tile": 12, "resource": "Wood"}], "player": {"tile": 12})",
       "player.tile: the character cannot start on tile 12, which holds a source"},
      {R"("player": {})", "player: missing member 'tile'"},
      {R"("player": {"tile": 642})", "player.tile: expected a whole number from 0 to 641, found 642"},
      // Accepted: two holders opening one tile, and a holder on a tile a candidate opens.
      {hidden + R"("holders": [)" + holder("13", candidate("42", wood)) + ", " + holder("35", candidate("42", wood)) +
           ", " + holder("42", candidate("43", wood)) + "]",
       ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(planet + c.level + "}"), c.refusal) << c.level;
}

TEST_F(LevelLoaderTest, TheOpeningMapOffersTheEligibleCandidatesAndTheCharacterStandsOnItsTile) {
  // Tile 42 plays several parts: hidden at the start, offered by the holders on 13 and 35,
  // required before 14 is offered, and the place of the second source. Several checks below depend
  // on it still being closed.
  LevelFile level = ReadLevelFile(Write(R"({"scene": "Map", "planet": {"detailLevel": 3, "planetScale": 12},
      "hiddenTiles": [42, 43, {"tile": 14, "freq": 0.5}],
      "holders": [
        {"tile": 13, "candidates": [
          {"nextTile": 42, "conditions": [{"resource": "Wood", "amount": 8}]},
          {"nextTile": 14, "requiredTiles": [42], "conditions": [{"resource": "Stone", "amount": 3},
                                                                  {"resource": "RedGem", "amount": 1}]}]},
        {"tile": 35, "candidates": [{"nextTile": 42, "conditions": [{"resource": "Stone", "amount": 2}]}]}],
      "sources": [{"tile": 12, "resource": "Wood", "capacity": 30, "level": 2, "replenishmentTime": 7},
                  {"tile": 42, "resource": "BlueGem"}],
      "player": {"tile": 11}})"));
  engine::Scene scene(level.sceneName);
  BuildLevel(scene, level);
  // Runs the first frame before anything is inspected; the views and input places are looked up
  // only after it.
  scene.Frame(0.02f);
  Hexsphere& planet = *scene.FindFirst<Hexsphere>();
  // The at call makes a wrong tile number throw instead of reading past the end.
  auto tile = [&](int i) -> Tile& { return *planet.tiles.at(static_cast<std::size_t>(i)); };
  // Dereferences the component unchecked, so it may be asked only for tiles listed as holders,
  // here 13 and 35.
  auto holder = [&](int i) -> HexOpeningCondition& { return *tile(i).GetComponent<HexOpeningCondition>(); };

  for (int i : {42, 43, 14}) EXPECT_FALSE(tile(i).Object().ActiveSelf()) << i;
  EXPECT_FLOAT_EQ(tile(14).GetComponent<HiddenTile>()->freq, 0.5f);
  HexOpeningCondition& home = holder(13);
  // ASSERT and not EXPECT, because the next line reads the second entry.
  ASSERT_EQ(home.tileForOpenings.size(), 2u);
  // The candidates keep the order of the file, so index 1 is the one that opens tile 14.
  TileForOpening& second = *home.tileForOpenings[1];
  ASSERT_EQ(second.AllConditions().size(), 2u);
  // Conditions keep the file's order as well: Stone comes first and RedGem second, with its own
  // amount of 1.
  EXPECT_EQ(second.AllConditions()[1]->GetResourceType(), ResourceType::RedGem);
  EXPECT_EQ(second.AllConditions()[1]->TargetValue(), 1);
  ASSERT_EQ(second.GetTilesForActivation().size(), 1u);
  // The number 42 under requiredTiles has become a reference to the HiddenTile component of that
  // tile, and it must be the very same object, not an equal one.
  EXPECT_EQ(second.GetTilesForActivation()[0].Get(), tile(42).GetComponent<HiddenTile>());

  // Both holders offer 42; 14 waits for 42.
  InputPlace* place = home.GetInputPlace(home.tileForOpenings[0].get());
  ASSERT_NE(place, nullptr);
  EXPECT_NE(holder(35).GetInputPlace(holder(35).tileForOpenings[0].get()), nullptr);
  EXPECT_EQ(home.GetInputPlace(&second), nullptr);
  EXPECT_EQ(place->Object().Tag(), Constants::Tags::INPUT_PLACE);
  // The planet is scaled by 12 and the place must not grow with it, so the scale is read in world
  // units.
  EXPECT_NEAR(place->GetTransform().LossyScale().x, 0.6f, 1e-4f) << "its world size, whatever the planet's scale";
  const glm::vec3 at = place->GetTransform().Position();
  // The place belongs to the holder's side of the border, where the character can stand while 42
  // is still closed.
  EXPECT_LT(glm::distance(at, tile(13).FaceCenter()), glm::distance(at, tile(42).FaceCenter()));
  // The place lies 0.3, half of its own 0.6 scale, short of the halfway point between the two
  // tiles. With tiles 4 units apart it would be 2 - 0.3 = 1.7 from the holder's face centre.
  EXPECT_NEAR(glm::distance(at, tile(13).FaceCenter()), 0.5f * glm::distance(tile(13).GetTransform().Position(),
                                                                           tile(42).GetTransform().Position()) - 0.3f,
              0.01f);
  // One condition gives one line; the candidate for 42 asks only for Wood.
  EXPECT_EQ(home.GetGroupConditionView(home.tileForOpenings[0].get())->Lines().size(), 1u);

  // The tree stands on 12 from the start; the gems wait for 42 to open.
  std::vector<ResourceController*> sources = scene.FindAll<ResourceController>();
  // The level lists two sources, but the one on closed tile 42 is represented by a spawner so far
  // and must not be found as a controller.
  ASSERT_EQ(sources.size(), 1u);
  ResourceController& tree = *sources[0];
  EXPECT_EQ(tree.Object().Parent(), &tile(12).Object());
  EXPECT_EQ(tree.Object().Tag(), Constants::Tags::RESOURCE);
  EXPECT_EQ(tree.GetResourceType(), ResourceType::Wood);
  // Level and replenishment time differ from each other and from the capacity, so members swapped
  // by mistake would be noticed.
  EXPECT_EQ(tree.level, 2);
  EXPECT_EQ(tree.replenishmentTime, 7);
  EXPECT_FLOAT_EQ(tree.Capacity(), 30.0f);
  ASSERT_NE(tree.volume.Get(), nullptr);
  ResourceSpawner* gems = tile(42).Object().GetComponentInChildren<ResourceSpawner>(true);
  ASSERT_NE(gems, nullptr);
  // Both flags matter: the spawner must not start by itself, and it must not have been started by
  // the frame that already ran.
  EXPECT_FALSE(gems->initOnStart);
  EXPECT_FALSE(gems->Inited());

  // The character: upright on 11, pulled by the planet, steered by the scene's joystick.
  Player* player = scene.FindFirst<Player>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Object().Tag(), Constants::Tags::PLAYER);
  EXPECT_EQ(player->spawnPoint.Get(), &tile(11).Object());
  const engine::Transform& body = player->GetTransform();
  // The direction from the origin to the face centre serves as up, which holds because the planet
  // is centred on the origin.
  EXPECT_LT(engine::math::Angle(body.Up(), glm::normalize(tile(11).FaceCenter())), 1.0f);
  // The body's position is one unit above the ground, not at the feet; the enemy test of the world
  // levels relies on the same distance.
  EXPECT_NEAR(glm::distance(body.Position(), tile(11).FaceCenter()), 1.0f, 0.05f);
  EXPECT_NE(planet.GetComponent<PlanetGrav>(), nullptr);
  auto* stick = scene.FindFirst<engine::Joystick>();
  ASSERT_NE(stick, nullptr);
  stick->SetAxes(0.0f, 1.0f);
  // No frame runs between setting the stick and this line, so the input has to read the joystick
  // itself and not a value copied once per frame.
  EXPECT_EQ(player->GetComponent<UnitMovementAsTransformVelocity>()->Input()->Vertical(), 1.0f);
  // Movement works with the planet's scale, so the 12 of the level file must arrive here too.
  EXPECT_FLOAT_EQ(player->GetComponent<UnitMovementAsTransformVelocity>()->planetScale, 12.0f);

  // What every level gets: the HUD and both craft menus, icons and flying copies of every kind.
  GameUI* ui = GameUI::Instance();
  ASSERT_NE(ui, nullptr);
  EXPECT_NE(ui->InventoryResources(), nullptr);
  EXPECT_NE(ui->InventoryWeapons(), nullptr);
  EXPECT_NE(ui->ResourceCraftStationMenu(), nullptr);
  EXPECT_NE(ui->WeaponCraftStationMenu(), nullptr);
  // Looping over all kinds means that a resource added to the list without an icon or a flying
  // copy fails here.
  for (ResourceType type : kAllResourceTypes) {
    EXPECT_NE(engine::Assets::Load<engine::Sprite>("Sprites/Resources/" + ResourceTypeName(type)), nullptr);
    EXPECT_NE(engine::Assets::Load<engine::Template>("Prefabs/Resources_min/" + ResourceTypeName(type)), nullptr);
  }
  EXPECT_NE(engine::Assets::Load<engine::Sprite>("Sprites/Weapons/Pick_5"), nullptr);
}

// The height, the walkable flag and the path cost are read back from the tile's own fields, and
// the group also through the material it selects.
TEST_F(LevelLoaderTest, PlanetIsBuiltWithItsTileSettings) {
  LevelFile level = ReadLevelFile(Write(R"({"scene": "Island", "planet": {"detailLevel": 2, "planetScale": 4,
      "groupColors": ["#102030", "#ffffff80"],
      "tiles": [{"tile": 7, "group": 1, "height": 0.25, "walkable": false, "pathCost": 3}]}})"));
  EXPECT_EQ(level.sceneName, "Island");
  engine::Scene scene(level.sceneName);
  BuildLevel(scene, level);
  Hexsphere* planet = scene.FindFirst<Hexsphere>();
  ASSERT_NE(planet, nullptr);
  // Detail level 2 gives 10 * 4^2 + 2 = 162 tiles.
  EXPECT_EQ(planet->tiles.size(), 162u);
  EXPECT_FLOAT_EQ(planet->planetScale, 4.0f);
  Tile* tile = planet->tiles[7].Get();
  EXPECT_EQ(tile->GroupID, 1);
  EXPECT_FLOAT_EQ(tile->ExtrudedHeight, 0.25f);
  EXPECT_FALSE(tile->navigable);
  EXPECT_EQ(tile->pathCost, 3);
  // Group 1 is the second colour of the list. Its last two digits are the alpha: 0x80 is 128,
  // which becomes 128 / 255, while each ff becomes 1.
  EXPECT_EQ(planet->GroupMaterials[1]->GetColor(), (engine::Color{1, 1, 1, 128.0f / 255.0f}));
}

// The demo built through the loader, and its planet built again outside a scene build, where each
// height takes effect at once.
struct DemoPlanetBuiltTwoWays {
  unitfixture::GameAssets assets;  // the demo's weapon configurations
  // Must be declared before built, whose initializer reads the scene name from it; members are
  // initialized in the order of their declaration.
  LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  engine::Scene built{level.sceneName};
  // Stays empty until the constructor has finished the first planet, so that the two scenes are
  // built one after the other.
  std::optional<engine::Scene> direct;
  std::optional<LevelContext> context;

  DemoPlanetBuiltTwoWays() {
    BuildLevel(built, level);
    // Takes the first planet off the static list before the second is made, so the second starts
    // from the same empty list as the first.
    Hexsphere::planetInstances.clear();
    direct.emplace(level.sceneName);
    context.emplace(LevelContext{*direct});
    // Called without a surrounding scene build, which is what makes each height take effect at
    // once. Both planets come from the same JSON, so equal indices mean the same tile.
    BuildLevelPlanet(*context, LevelNode(level.json, "")["planet"]);
  }
  // Looks the planet up in the built scene, since BuildLevel returns no context to ask, while the
  // direct planet is reached through its context.
  const std::vector<engine::Ref<Tile>>& BuiltTiles() { return built.FindFirst<Hexsphere>()->tiles; }
  const std::vector<engine::Ref<Tile>>& DirectTiles() const { return context->planet->tiles; }
};

// A level's tiles work out their walls and colliders once, as the build ends, instead of at every
// height the level sets: they must end as when each height takes effect at once (the planet built
// outside a scene build), for every tile of the demo.
TEST_F(LevelLoaderTest, TilesOfABuiltLevelEndAsWhenEachHeightTakesEffectAtOnce) {
  DemoPlanetBuiltTwoWays demo;
  const std::vector<engine::Ref<Tile>>& tiles = demo.BuiltTiles();
  const std::vector<engine::Ref<Tile>>& expected = demo.DirectTiles();

  // With equal sizes asserted, one index can walk through both lists.
  ASSERT_EQ(tiles.size(), expected.size());
  int walled = 0;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    SCOPED_TRACE(i);
    const engine::Mesh& mesh = *tiles[i]->GetComponent<engine::MeshFilter>()->GetMesh();
    const engine::Mesh& want = *expected[i]->GetComponent<engine::MeshFilter>()->GetMesh();
    // Positions and indices must match exactly; normals and hull points are allowed a difference
    // below 1e-5.
    EXPECT_EQ(mesh.vertices, want.vertices);
    EXPECT_EQ(mesh.triangles, want.triangles);
    ASSERT_EQ(mesh.normals.size(), want.normals.size());
    for (std::size_t v = 0; v < mesh.normals.size(); ++v) EXPECT_LT(glm::length(mesh.normals[v] - want.normals[v]), 1e-5f);
    const auto* collider = tiles[i]->GetComponent<engine::MeshCollider>();
    const auto* wantCollider = expected[i]->GetComponent<engine::MeshCollider>();
    // Compares addresses: the collider must hold the filter's own mesh, not a copy that could fall
    // behind when the tile changes.
    EXPECT_EQ(collider->GetMesh().get(), &mesh);
    ASSERT_EQ(collider->SolidHull().size(), wantCollider->SolidHull().size());
    for (std::size_t p = 0; p < collider->SolidHull().size(); ++p)
      EXPECT_LT(glm::length(collider->SolidHull()[p] - wantCollider->SolidHull()[p]), 1e-5f);
    // A flat top with n corners takes n - 2 triangles of three indices, and the formula counts
    // five vertices per corner. With 30 vertices that is 6 corners, 4 triangles and 12 indices, so
    // more than 12 indices mean there are walls. The comparison adds 1 or 0.
    walled += mesh.triangles.size() > 3 * (mesh.vertices.size() / 5 - 2);
  }
  EXPECT_GT(walled, 10);  // the demo's tiles stand at many heights: walls show between them
}

// The walls a build leaves to the tiles' creation, and the shadow flags that come with them,
// match a planet whose heights took effect at once (the build leaves the drawing data unmade): straight after the build and after a tile
// rises and its neighbour sinks in play.
TEST_F(LevelLoaderTest, TileWallsAndShadowsOfABuiltLevelMatchThoseMadeAtOnceAlsoAfterLaterHeightChanges) {
  DemoPlanetBuiltTwoWays demo;
  const std::vector<engine::Ref<Tile>>& tiles = demo.BuiltTiles();
  const std::vector<engine::Ref<Tile>>& expected = demo.DirectTiles();
  ASSERT_EQ(tiles.size(), expected.size());

  // Nothing read the tiles' drawing data through their filters yet: the build made none.
  for (const auto& tile : tiles) EXPECT_TRUE(tile->GetComponent<engine::MeshFilter>()->FinishPending());

  // Reads the meshes through the filters, which completes pending drawing data; the pending check
  // above therefore has to come before the first call. It is called twice, with the same
  // expectations for both states.
  const auto compare = [&](const char* when) {
    SCOPED_TRACE(when);
    int shadowless = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      SCOPED_TRACE(i);
      const engine::Mesh& mesh = *tiles[i]->GetComponent<engine::MeshFilter>()->GetMesh();
      const engine::Mesh& want = *expected[i]->GetComponent<engine::MeshFilter>()->GetMesh();
      EXPECT_EQ(mesh.vertices, want.vertices);
      EXPECT_EQ(mesh.triangles, want.triangles);
      // The shadow flags are compared apart from the geometry, because equal triangles alone would
      // not show that a flag was left stale.
      EXPECT_EQ(mesh.castsShadows, want.castsShadows);
      EXPECT_EQ(mesh.castsFromFront, want.castsFromFront);
      EXPECT_EQ(tiles[i]->GetComponent<engine::MeshCollider>()->SolidHull().size(),
                expected[i]->GetComponent<engine::MeshCollider>()->SolidHull().size());
      shadowless += !mesh.castsShadows;
    }
    // Without this, a build in which each tile cast a shadow in both planets would pass and the
    // flag would go untested.
    EXPECT_GT(shadowless, 0);  // tops among tiles as high as all their neighbours cast nothing
  };
  compare("after the build");

  // A tile of the demo's raised ground and one of its neighbours.
  std::size_t raised = 0;
  while (raised < tiles.size() && tiles[raised]->ExtrudedHeight <= 0.0f) ++raised;
  // The search above stops at tiles.size() when no tile is raised, so the index is checked before
  // it is used.
  ASSERT_LT(raised, tiles.size());
  const Tile* neighbour = tiles[raised]->neighborTiles.front().Get();
  // The neighbour is known only as a pointer into the built planet. Its index is needed to change
  // the same tile in the other planet too; the const_cast serves just to form a reference for the
  // search.
  const auto at = static_cast<std::size_t>(
      std::find(tiles.begin(), tiles.end(), engine::Ref<Tile>(const_cast<Tile*>(neighbour))) - tiles.begin());
  ASSERT_LT(at, tiles.size());
  // Both planets get the same two changes in the same order, so a later difference can come only
  // from what the build left behind.
  for (const std::vector<engine::Ref<Tile>>* planet : {&tiles, &expected}) {
    (*planet)[raised]->Extrude(0.2f);
    (*planet)[at]->Extrude(-0.4f);
  }
  compare("after a tile rose and its neighbour sank");
}

TEST_F(LevelLoaderTest, TheSceneIsNamedAfterTheFileUnlessTheLevelNamesIt) {
  // The fixture writes level.json, so the name is the file's without its extension.
  EXPECT_EQ(ReadLevelFile(Write(R"({"planet": {"detailLevel": 0}})")).sceneName, "level");
}

TEST(LevelLoaderProgram, ABadOrMissingLevelExitsOneWithOneLine) {
  TempDir data;
  // The text "high" stands where a number is due, so the refusal concerns the kind of the value
  // and mentions no range.
  WriteFile(data.File("bad.json"), R"({"planet": {"detailLevel": "high"}})");
  ProgramResult bad = RunHexplanet({"--headless", "--level", data.File("bad.json"), "--data-dir", data.Path()});
  EXPECT_EQ(bad.status, 1);
  // The whole of the error output is compared, so a second line or a missing line break would
  // fail. The text after the path is the same as the loader's own refusal.
  EXPECT_EQ(bad.err, "hexplanet: " + data.File("bad.json") + ": planet.detailLevel: expected a whole number, found a text\n");
  EXPECT_TRUE(bad.out.empty());

  ProgramResult missing = RunHexplanet({"--headless", "--level", data.File("none.json"), "--data-dir", data.Path()});
  EXPECT_EQ(missing.status, 1);
  // Counting line breaks pins the output to one line without fixing the wording for a missing
  // file.
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
}

}  // namespace
