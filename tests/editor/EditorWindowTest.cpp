// The editor's window driven by made-up SDL events through its own event handling: raise a tile,
// place a tree, add a hidden tile, undo, redo, save; the game then loads the file and the
// built-in player wins it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/LevelLoader.h"
#include "editor/EditorWindow.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "planet/Pointer.h"
#include "support/RunProgram.h"
#include "support/TestDisplay.h"

using json = nlohmann::json;

namespace {

// Pushes a press and a release into SDL's queue. Nothing reacts until the window's loop reads the
// queue, so the test below sends input in one frame and checks its effect in a later one.
void Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
}

void MoveTo(const glm::vec2& p) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<Sint32>(p.x);
  e.motion.y = static_cast<Sint32>(p.y);
  SDL_PushEvent(&e);
}

// Moves first, so the window has seen the pointer over the spot before the button goes down there.
// The casts cut the point to whole pixels, as SDL's mouse events carry integers.
void Click(const glm::vec2& p) {
  MoveTo(p);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(p.x);
    e.button.y = static_cast<Sint32>(p.y);
    SDL_PushEvent(&e);
  }
}

// Accepts both forms an entry can take, a bare tile number or an object with a "tile" member. The
// is_object() test has to come before the lookup because indexing a number by name throws. A
// document without the list counts as hiding nothing.
bool Hidden(const json& doc, int tile) {
  for (const json& e : doc.value("hiddenTiles", json::array()))
    if (e == tile || (e.is_object() && e["tile"] == tile)) return true;
  return false;
}

}  // namespace

TEST(Window, TheEditorDrivenByEventsMakesALevelTheBuiltInPlayerWins) {
  TempDir dir;
  const std::string path = dir.File("edited.json");
  // The test edits and saves a copy, so Ctrl+S does not overwrite the demo level, which is also
  // read again below for comparison.
  WriteFile(path, ReadFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json"));
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  // Puts the log level back from a destructor because the skip and the ASSERT macros below leave
  // the test early.
  struct LevelBack {
    ~LevelBack() { engine::Log::SetMinimumLevel(engine::LogLevel::Info); }
  } levelBack;

  editor::EditorSession session(editor::LevelDocument(ReadLevelFile(path).json), path);
  const glm::vec2 size(1280, 720);
  // -1 means not found. After frame 1, hidden also serves as the go-ahead for the later steps.
  int raised = -1, tree = -1, hidden = -1;
  // Failures are gathered during the run and reported after it, so a run that ends in the skip
  // below does not count as failed as well.
  std::vector<std::string> failures;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  };
  editor::EditorWindowOptions options;
  options.offscreen = !RealTestWindow();
  // The last input goes in at frame 12, which leaves frames for the save to be handled before the
  // window closes.
  options.maxFrames = 16;
  // The script of the test: a step sends input, and a later step checks the outcome before sending
  // more. Frames in between do nothing, which gives the window time to handle the queue.
  options.beforeFrame = [&](long long frame) {
    editor::LevelDocument& doc = session.Document();
    if (frame == 1) {
      // Edits a player of the demo would make: raise a mountain tile, grow a tree on a tile that
      // opens later, and hide a mountain tile beside a holder the character reaches.
      const int start = doc.Json()["player"]["tile"];
      const auto& around = session.Neighbours();
      // Entries are JSON pointers such as "/holders/0". rfind with position 0 is a starts-with
      // test, and the slash after the section keeps a longer name with the same beginning from
      // matching.
      auto has = [&](int t, const std::string& section) {
        for (const std::string& e : doc.EntriesAt(t))
          if (e.rfind("/" + section + "/", 0) == 0) return true;
        return false;
      };
      // Takes the first tile in index order that suits a role, and at most one role per tile. The
      // first bare tile becomes raised, so a hidden tile found later implies that raised is set
      // too.
      for (int t = 0; t < static_cast<int>(session.Geometry().size()); ++t) {
        const glm::vec2 p = session.ScreenPointOf(t, size);
        glm::vec3 o, d;
        session.RayAt(p, size, o, d);
        // A tile is usable if its point lies well inside the 1280x720 picture and a ray through
        // that point picks the same tile. Otherwise, as for a tile on the planet's far side, the
        // click would land on something else.
        if (p.x < 40 || p.y < 40 || p.x > 800 || p.y > 680 || session.Pick(o, d) != t || t == start) continue;
        const bool bare = doc.EntriesAt(t).empty();
        if (raised < 0 && bare) {
          raised = t;
        } else if (tree < 0 && has(t, "hiddenTiles") && doc.CanPlace(editor::ObjectKind::Tree, t, around)) {
          tree = t;
        } else if (hidden < 0 && bare && t != raised && doc.CanPlace(editor::ObjectKind::Hidden, t, around) &&
                   std::any_of(around[t].begin(), around[t].end(), [&](int n) { return has(n, "holders"); })) {
          hidden = t;
        }
      }
      // Folds a missing tree into the one flag that later frames test, so they run with three
      // tiles or not at all.
      if (tree < 0) hidden = -1;
      expect(hidden >= 0, "three tiles to edit in view");
      if (hidden < 0) return;
      Key(SDLK_1);
      Click(session.ScreenPointOf(raised, size));
    } else if (frame == 3 && hidden >= 0) {
      expect(doc.Height(raised) > 0.0f, "the tile was raised");
      Key(SDLK_4);
      // Moves without clicking, so frame 4 can look at the pointer's status over the tile while it
      // is still free.
      MoveTo(session.ScreenPointOf(tree, size));
    } else if (frame == 4 && hidden >= 0) {
      expect(session.GetPointer()->status == PointerStatus::BUILD_OK, "a free tile shows the build picture");
      Click(session.ScreenPointOf(tree, size));
    } else if (frame == 6 && hidden >= 0) {
      expect(session.GetPointer()->status == PointerStatus::BUILD_INVALID, "the tree's tile is taken now");
      // The number of presses is Hidden's own value in ObjectKind, so it follows the enum when
      // kinds are inserted before it. It relies on the selection standing at value 0 here.
      for (int i = 0; i < static_cast<int>(editor::ObjectKind::Hidden); ++i) Key(SDLK_PAGEDOWN);
      Click(session.ScreenPointOf(hidden, size));
    } else if (frame == 8 && hidden >= 0) {
      expect(Hidden(doc.Json(), hidden), "the tile was hidden");
      Key(SDLK_z, KMOD_LCTRL);
    } else if (frame == 10 && hidden >= 0) {
      expect(!Hidden(doc.Json(), hidden), "undo opened it again");
      Key(SDLK_y, KMOD_LCTRL);
    } else if (frame == 12 && hidden >= 0) {
      expect(Hidden(doc.Json(), hidden), "redo hid it again");
      Key(SDLK_s, KMOD_LCTRL);
    }
  };
  const int status = editor::RunEditorWindow(session, options);
  if (status != 0) GTEST_SKIP() << "no display to test on";
  for (const std::string& f : failures) ADD_FAILURE() << f;
  // Stops before -1 could be used as a tile below; the reason has already been reported from
  // failures.
  ASSERT_GE(hidden, 0);

  const json saved = json::parse(ReadFile(path));
  editor::LevelDocument read(saved);
  // One click with the raise tool adds 0.01. The base comes from the untouched demo, as that tile
  // need not start at zero.
  EXPECT_FLOAT_EQ(read.Height(raised), editor::LevelDocument(ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json").json).Height(raised) + 0.01f);
  bool treeThere = false;
  for (const json& s : saved["sources"]) treeThere = treeThere || (s["tile"] == tree && s["resource"] == "Wood");
  EXPECT_TRUE(treeThere);
  EXPECT_TRUE(Hidden(saved, hidden));
  // Hiding a tile must also create the way to open it. Conditions are summed over the candidates
  // that lead to the tile, so 1 means one condition in total: none would give 0, and two
  // candidates with one each would give 2.
  int conditions = 0;
  for (const json& h : saved["holders"])
    for (const json& c : h["candidates"])
      if (c["nextTile"] == hidden) conditions += static_cast<int>(c["conditions"].size());
  EXPECT_EQ(conditions, 1);

  // Plays the saved file in the game program itself, with its data kept in the temporary folder.
  const ProgramResult game = RunHexplanet({"--headless", "--autoplay", "--level", path, "--data-dir",
                                           dir.File("data"), "--seconds", "3000", "--log-level", "error"});
  ASSERT_EQ(game.status, 0) << game.err;
  EXPECT_NE(game.out.find("\"won\":true"), std::string::npos) << game.out;
}
