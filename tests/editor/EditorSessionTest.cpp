// The editor without a window: what the tools change is what the loader builds, the pointer's
// pictures, picking tiles through the view, and `edit --resave` as a program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <string>

#include <nlohmann/json.hpp>

#include "app/LevelLoader.h"
#include "editor/EditorSession.h"
#include "editor/LevelRun.h"
#include "engine/assets/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "inventory/ResourceSpawner.h"
#include "planet/Hexsphere.h"
#include "planet/PlanetTools.h"
#include "planet/Pointer.h"
#include "planet/Tile.h"
#include "support/RunProgram.h"

using json = nlohmann::json;

namespace {

const std::string kDemo = std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json";

// The asset root is set first because the session builds its scene on construction: the refusal
// test below reads `BuildError` with no `Refresh` before it.
std::unique_ptr<editor::EditorSession> OpenDemo() {
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  return std::make_unique<editor::EditorSession>(editor::LevelDocument(ReadLevelFile(kDemo).json), "");
}

// Looks the planet up on every call, since `Refresh` may have replaced the scene. Don't keep the
// returned reference across a `Refresh`.
Tile& TileOf(editor::EditorSession& s, int i) { return *s.Scene().FindFirst<Hexsphere>()->tiles[i]; }

// Parses from the last `{"level"` to the end of the output, so lines printed before the summary do
// no harm. The summary must therefore begin with the key "level" and be the last thing printed.
// Malformed JSON gives a discarded value instead of an exception.
json Summary(const std::string& out) { return json::parse(out.substr(out.rfind("{\"level\"")), nullptr, false); }

}  // namespace

TEST(EditorSession, ToolsChangeTheSceneTheLoaderBuildsAndThePointerTellsWhatAClickWouldDo) {
  auto session = OpenDemo();
  // The tools live in the scene, which every change rebuilds: asked for anew each time.
  auto tools = [&]() -> PlanetTools& { return session->Tools(); };
  const int free = 24, withSource = 19;

  tools().Mode = ToolMode::PaintHeight;
  // `Apply` edits the document and `Refresh` brings the scene up to date with it, so each check of
  // a tile comes after both.
  ASSERT_TRUE(session->Apply(free));
  session->Refresh();
  EXPECT_FLOAT_EQ(TileOf(*session, free).ExtrudedHeight, 0.01f);
  session->Hover(free);
  EXPECT_EQ(session->GetPointer()->status, PointerStatus::TILE);

  tools().Mode = ToolMode::PaintObject;
  tools().SelectedObjectIndex = static_cast<int>(editor::ObjectKind::Tree);
  session->Hover(free);
  EXPECT_EQ(session->GetPointer()->status, PointerStatus::BUILD_OK);
  session->Hover(withSource);
  EXPECT_EQ(session->GetPointer()->status, PointerStatus::BUILD_INVALID);
  // The refusal the pointer showed must also hold for the click itself: `Apply` returns false on a
  // tile that already has a source.
  EXPECT_FALSE(session->Apply(withSource));
  ASSERT_TRUE(session->Apply(free));
  session->Refresh();
  EXPECT_FALSE(TileOf(*session, free).Object().GetComponentsInChildren<ResourceSpawner>().empty());
  session->Hover(free);
  EXPECT_EQ(session->GetPointer()->status, PointerStatus::BUILD_INVALID) << "the tile is taken now";

  // Walking costs do not show on their own: the tool labels them.
  tools().Mode = ToolMode::PaintNavWeight;
  tools().NavCostMode = NavCostPaintMode::Set;
  // In Set mode the cost becomes exactly this value, which is why the label below must read "3".
  tools().SelectedPathCost = 3;
  ASSERT_TRUE(session->Apply(free));
  session->Refresh();
  session->ShowTileInfo();
  engine::SceneObject* label = session->Scene().Find("Tile Info " + std::to_string(free));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<engine::TextLabel>()->Text(), "3");
  EXPECT_EQ(TileOf(*session, free).InfoDisplayOption, TileDisplayOptions::NavWeight);
  // The tree still stands on this tile, so in this mode the pointer would say BUILD_INVALID.
  // Seeing BUSY instead shows that the busy state goes before the tool's own verdict.
  tools().Mode = ToolMode::PaintObject;

  session->SetBusy(true);
  session->Hover(free);
  EXPECT_EQ(session->GetPointer()->status, PointerStatus::BUSY);
  session->SetBusy(false);

  // The rebuilt scene keeps the tool settings and the selection.
  tools().Mode = ToolMode::Select;
  session->Select(free, false);
  // Passing true adds tile 30 to the selection, which then holds 24 and 30.
  session->Select(30, true);
  // Undo goes back from the newest edit. Changes of mode and selection take no step of their own,
  // so two calls reach the tree, and the height painted first stays.
  session->Document().Undo();  // the cost
  session->Document().Undo();  // the tree
  session->Refresh();
  EXPECT_EQ(session->Tools().Mode, ToolMode::Select);
  EXPECT_EQ(session->Selection(), (std::vector<int>{free, 30}));
  EXPECT_TRUE(session->GetPointer()->selecting);
  EXPECT_TRUE(TileOf(*session, free).Object().GetComponentsInChildren<ResourceSpawner>().empty());
}

TEST(EditorSession, ARayThroughATilesScreenPointPicksThatTile) {
  auto session = OpenDemo();
  const glm::vec2 size(1280, 720);
  // A shift other than zero makes `ScreenPointOf` and `RayAt` agree on an off-centre view too. It
  // is set before `ApplyView`, which puts the view in place for both.
  session->viewShift = 0.3f;
  session->ApplyView(size.x / size.y);
  int checked = 0;
  for (int tile = 0; tile < static_cast<int>(session->Geometry().size()); ++tile) {
    const glm::vec2 p = session->ScreenPointOf(tile, size);
    // Points outside the 1280 by 720 picture are skipped, as no pointer could be there.
    if (p.x < 0 || p.y < 0 || p.x > size.x || p.y > size.y) continue;
    glm::vec3 origin, direction;
    session->RayAt(p, size, origin, direction);
    // Only tiles facing the view are on top at their own middle.
    if (glm::dot(direction, session->Geometry()[tile].normal) > -0.5f) continue;
    EXPECT_EQ(session->Pick(origin, direction), tile);
    ++checked;
  }
  // Without this the test would pass even if the two skips above left no tile to pick.
  EXPECT_GT(checked, 10);
}

TEST(EditorSession, ALevelTheLoaderRefusesShowsItsPlanetWithTheRefusalOnTheTile) {
  json doc = ReadLevelFile(kDemo).json;
  // Breaks one value in a copy of the demo, so the rest of the level is still fit to be shown.
  doc["enemies"][0]["weaponLevel"] = 0;
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  editor::EditorSession session(editor::LevelDocument(doc), "broken.json");
  EXPECT_NE(session.BuildError().find("enemies[0].weaponLevel"), std::string::npos) << session.BuildError();
  ASSERT_TRUE(session.BuildErrorPlace().tile.has_value());
  // The message names a place in the JSON, `enemies[0]`; the session must also turn it into a tile
  // of the planet, here 10.
  EXPECT_EQ(*session.BuildErrorPlace().tile, 10);
  EXPECT_TRUE(session.Scene().Find("Error Marker")->GetComponent<engine::SpriteRenderer>()->Enabled());
  ASSERT_NE(session.Scene().FindFirst<Hexsphere>(), nullptr);
  // Counted while the level is still refused, to be compared with the count after the mending.
  const std::size_t shown = session.Scene().FindAll<ResourceSpawner>().size();
  // Mended through the document, the level builds whole again.
  json fixed = session.Document().Json();
  fixed["enemies"][0]["weaponLevel"] = 1;
  session.Document().Replace(fixed);
  session.Refresh();
  EXPECT_EQ(session.BuildError(), "");
  // The marker is switched off, not removed: `Find` must still return it here.
  EXPECT_FALSE(session.Scene().Find("Error Marker")->GetComponent<engine::SpriteRenderer>()->Enabled());
  EXPECT_EQ(session.Scene().FindAll<ResourceSpawner>().size(), shown) << "the rest of the level showed all along";
  // Two empty scenes would also have equal counts, so the count must be above zero.
  EXPECT_GT(shown, 0u);
}

TEST(EditorSession, RandomRegionsPaintALevelTheLoaderAccepts) {
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  editor::EditorSession session(editor::LevelDocument::NewPlanet(3, "regions"), "");
  ASSERT_TRUE(session.RandomRegions(7));
  session.Refresh();
  EXPECT_EQ(session.BuildError(), "");
  // An empty build error could also come from a planet nothing was painted on, so groups and
  // painted tiles are asked for as well.
  EXPECT_GE(session.Document().GroupCount(), 6);
  EXPECT_GT(session.Document().Json()["planet"]["tiles"].size(), 0u);
}

TEST(EditCommand, ResavingTheDemoIsStableAndPlaysTheSame) {
  TempDir dir;
  ProgramResult first = RunHexplanet({"edit", kDemo, "--resave", dir.File("a.json")});
  ASSERT_EQ(first.status, 0) << first.err;
  ProgramResult second = RunHexplanet({"edit", dir.File("a.json"), "--resave", dir.File("b.json")});
  ASSERT_EQ(second.status, 0) << second.err;
  // The first resave may lay the file out differently from the demo, so the output is compared
  // with a resave of itself: a second pass must change no byte.
  EXPECT_EQ(ReadFile(dir.File("a.json")), ReadFile(dir.File("b.json")));
  // The session's save writes the same bytes.
  {
    engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
    // The path given here is the one `Save` writes to.
    editor::EditorSession session(editor::LevelDocument(ReadLevelFile(kDemo).json), dir.File("c.json"));
    std::string error;
    ASSERT_TRUE(session.Save(error)) << error;
  }
  EXPECT_EQ(ReadFile(dir.File("a.json")), ReadFile(dir.File("c.json")));

  // Both games at once: each is a whole demo played by the built-in player.
  RunningProgram originalRun({"--headless", "--autoplay", "--level", kDemo, "--data-dir", dir.File("d1"), "--seconds",
                              "3000", "--log-level", "error"});
  // Each game has its own data directory, so neither loads or overwrites the other's saved game
  // while both run.
  RunningProgram resavedRun({"--headless", "--autoplay", "--level", dir.File("a.json"), "--data-dir", dir.File("d2"),
                             "--seconds", "3000", "--log-level", "error"});
  const ProgramResult original = originalRun.Wait();
  const ProgramResult resaved = resavedRun.Wait();
  ASSERT_EQ(original.status, 0) << original.err;
  ASSERT_EQ(resaved.status, 0) << resaved.err;
  const json a = Summary(original.out), b = Summary(resaved.out);
  EXPECT_TRUE(a.value("won", false));
  EXPECT_TRUE(b.value("won", false));
  // The times must be equal, not just close: a resave that altered the level slightly could still
  // be won, but hardly at the same moment.
  EXPECT_EQ(a["game_seconds"], b["game_seconds"]);
}

TEST(EditCommand, HostileInputGetsOneLineAndNothingHalfWritten) {
  TempDir dir;
  WriteFile(dir.File("damaged.json"), "{\"planet\": {\"detailLevel\": 2, \"tiles\": [");
  // This one is valid JSON with a value the loader refuses, whereas the damaged file breaks off
  // inside an array.
  WriteFile(dir.File("refused.json"), "{\"planet\": {\"detailLevel\": 9}}");
  ::mkdir(dir.File("locked").c_str(), 0555);
  struct Case {
    std::vector<std::string> args;
    const char* says;
    std::string untouched;  // a file that must not appear or change
  } cases[] = {
      {{"edit", dir.File("missing.json"), "--resave", dir.File("out1.json")}, "missing.json: cannot read the file", dir.File("out1.json")},
      {{"edit", dir.File("damaged.json"), "--resave", dir.File("out2.json")}, "damaged.json", dir.File("out2.json")},
      {{"edit", dir.File("refused.json"), "--resave", dir.File("out3.json")}, "planet.detailLevel", dir.File("out3.json")},
      {{"edit", kDemo, "--resave", dir.File("locked/out.json")}, "locked/out.json: cannot write the file", dir.File("locked/out.json")},
      {{"edit", kDemo, "--resave", dir.File("no/such/dir.json")}, "cannot write the file", dir.File("no/such/dir.json")},
  };
  for (const Case& c : cases) {
    // A privileged user may write into a 0555 directory, so the locked cases need a run without
    // those rights.
    const ProgramResult r = RunHexplanet(c.args, {}, /*unprivileged=*/true);
    // The skip ends the whole test, not only this case.
    if (r.status == 126) GTEST_SKIP() << "cannot run without file-mode overrides";
    EXPECT_EQ(r.status, 1) << c.args[1];
    // One newline in the error output means exactly one line was printed.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    struct stat st;
    // None of these targets existed before the run, so a failing `stat` shows that nothing was
    // left behind.
    EXPECT_NE(::stat(c.untouched.c_str(), &st), 0) << c.untouched << " was written";
  }
  // A failed write over an existing file leaves it as it was.
  ::mkdir(dir.File("ro").c_str(), 0755);
  // The file is written while the directory still allows it; the mode 0555 comes after.
  WriteFile(dir.File("ro/out.json"), "old");
  ::chmod(dir.File("ro").c_str(), 0555);
  const ProgramResult r = RunHexplanet({"edit", kDemo, "--resave", dir.File("ro/out.json")}, {}, true);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(ReadFile(dir.File("ro/out.json")), "old");
  ::chmod(dir.File("ro").c_str(), 0755);
  ::chmod(dir.File("locked").c_str(), 0755);
}

TEST(LevelRun, CheckReportsTheBuiltInPlayersProgressAndItsWinAndARefusalInOneLine) {
  const std::string text = ReadFile(kDemo);
  editor::LevelRun run;
  std::string error;
  ASSERT_TRUE(run.Start(HEXPLANET_BINARY, text, "demo.json", true, error)) << error;
  std::vector<float> seen;
  // Polls every 10 ms for at most 6000 rounds, about 60 seconds, so a hanging check fails the test
  // instead of blocking it. `Poll` returns false once the run has ended.
  for (int i = 0; run.Poll() && i < 6000; ++i) {
    seen.push_back(run.Progress());
    usleep(10000);
  }
  ASSERT_FALSE(run.Running()) << "the check ended";
  // The result is empty when the run gave no verdict, so it is tested before it is read, and the
  // status tells why.
  ASSERT_TRUE(run.Won().has_value()) << run.Status();
  EXPECT_TRUE(*run.Won());
  {
    // The check reports the time the program itself wins the demo in.
    TempDir dir;
    const ProgramResult own = RunHexplanet({"--headless", "--autoplay", "--level", kDemo, "--data-dir",
                                            dir.File("d"), "--seconds", "3600", "--log-level", "error"});
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_NEAR(run.GameSeconds(), Summary(own.out)["game_seconds"].get<double>(), 0.001)
        << "the game's own time for the demo";
  }
  EXPECT_EQ(run.Progress(), 1.0f);
  // At least one sample must lie strictly between 0 and 1, so progress that jumps from start to
  // end fails.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.0f && p < 1.0f; }))
      << "progress shows on the way";

  json broken = json::parse(text);
  broken["enemies"][0]["weaponLevel"] = 0;
  // The same `LevelRun` is started again. `Start` succeeds even for a broken level, because the
  // refusal comes from the started program and shows up later in `Status`.
  ASSERT_TRUE(run.Start(HEXPLANET_BINARY, broken.dump(), "broken.json", false, error)) << error;
  for (int i = 0; run.Poll() && i < 3000; ++i) usleep(10000);
  // `rfind` with position 0 matches only at the very start, so this checks the prefix.
  EXPECT_EQ(run.Status().rfind("hexplanet: ", 0), 0u) << run.Status();
  EXPECT_NE(run.Status().find("enemies[0].weaponLevel"), std::string::npos) << run.Status();
}

TEST(EditorSession, ItsFramesSearchNothingBetweenEdits) {
  auto session = OpenDemo();
  session->Tools().Mode = ToolMode::PaintNavWeight;  // labels over the tiles, turned to the view every frame
  // `Refresh` comes first, as the later steps work on the scene it leaves. The frame is run with
  // zero seconds, so no time passes in the scene.
  auto frame = [&](int tile) {  // as the editor's window runs one
    session->Refresh();
    session->ShowTileInfo();
    session->ApplyView(16.0f / 9.0f);
    session->Hover(tile);
    session->Scene().Frame(0.0f);
  };
  // The first frame may search while the labels are set up, so the counter is read after it.
  frame(24);
  const std::uint64_t before = session->Scene().SearchCount();
  // Hovers over tiles 20 to 24 in turn with no edit in between, ending on 24.
  for (int i = 0; i < 30; ++i) frame(20 + i % 5);
  EXPECT_EQ(session->Scene().SearchCount(), before);
  // The count is compared before this line, so this lookup cannot disturb it.
  EXPECT_NE(session->Scene().Find("Tile Info"), nullptr) << "the labels show";
  EXPECT_EQ(session->GetPointer()->status, PointerStatus::TILE) << "the pointer follows the hovered tile";
}
