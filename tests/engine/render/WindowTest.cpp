/*
 * Renders small scenes into a test display and judges the result by pixels read back and by the
 * renderer's own counters. A test builds its objects, steps the scene with Frame, draws it with
 * RenderFrame and then takes a copy of the image with Grab. Points in the world are turned into
 * pixels through the main camera, and colours are compared with a tolerance. The counters describe
 * the latest draw, so they are read before the next one. Tests are skipped where no display can be
 * opened.
 */
#include "engine/render/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <stb_image.h>

#include "engine/render/ProceduralIcon.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Environment.h"
#include "engine/visual/HudPanel.h"
#include "engine/visual/LineRenderer.h"
#include "engine/visual/Material.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/Primitives.h"
#include "engine/visual/SpriteRenderer.h"
#include "support/RunProgram.h"
#include "support/TestDisplay.h"

using namespace engine;

namespace {

// A copy of one image, detached from the display, so frames taken at different moments can be
// compared.
struct Frame {
  glm::ivec2 size{0};
  std::vector<std::uint8_t> rgba;
  /// Pixel at (x, y) with y from the bottom, as the HUD and the camera count.
  glm::ivec4 At(int x, int y) const {
    // The rows are stored top first, so y is flipped: in a 720-pixel-high image y = 35 reads row
    // 720 - 1 - 35 = 684. The index is not clamped; x and y have to lie inside size.
    const std::size_t i = (static_cast<std::size_t>(size.y - 1 - y) * size.x + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

// ReadFrame fills in the size through its argument and returns the bytes, so both parts of the
// Frame come from the same call.
Frame Grab(const Display& display) {
  Frame f;
  f.rgba = display.ReadFrame(f.size);
  return f;
}

// Compares channel by channel, so one channel out of range is enough to fail. Alpha is left out,
// which is why the 255 that Bytes puts there does not matter.
bool Near(const glm::ivec4& a, const glm::ivec4& b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Rounds to the nearest byte instead of cutting off: 0.55 * 255 = 140.25 gives 140, and 0.3 * 255
// = 76.5 may land on either side, which the tolerance of Near absorbs.
glm::ivec4 Bytes(const Color& c) {
  auto b = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), 255};
}

// The position is set before LookAt, because the direction to the origin depends on where the
// camera stands.
SceneObject* AddCamera(Scene& scene, const glm::vec3& position) {
  SceneObject* cam = scene.CreateObject("camera");
  cam->AddComponent<Camera>();
  cam->GetTransform().SetPosition(position);
  cam->GetTransform().LookAt({0, 0, 0});
  return cam;
}

/// A sphere of flat triangular tiles, each its own object in one of several colours.
std::vector<MeshRenderer*> AddTiledSphere(Scene& scene, float radius) {
  static const Color palette[] = {{0.85f, 0.3f, 0.25f}, {0.3f, 0.7f, 0.3f}, {0.25f, 0.45f, 0.85f},
                                  {0.9f, 0.8f, 0.3f},   {0.6f, 0.35f, 0.7f}, {0.3f, 0.75f, 0.75f}};
  std::vector<MeshRenderer*> tiles;
  auto sphere = Primitives::Icosphere(radius, 2);
  // Three indices make one triangle, so t moves in threes and t / 3 is the tile's number.
  for (std::size_t t = 0; t < sphere->triangles.size(); t += 3) {
    auto tile = std::make_shared<Mesh>();
    for (int k = 0; k < 3; ++k) {
      // The corners are copied for each tile instead of shared with its neighbours. The tile then
      // has normals of its own and is shaded flat, and its indices are simply 0, 1, 2.
      tile->vertices.push_back(sphere->vertices[sphere->triangles[t + k]]);
      tile->triangles.push_back(k);
    }
    tile->RecalculateNormals();
    SceneObject* o = scene.CreateObject("tile");
    o->AddComponent<MeshFilter>()->SetMesh(tile);
    auto* r = o->AddComponent<MeshRenderer>();
    // Colours go round the palette of six: tile 7 takes entry 1. Each tile gets a material of its
    // own, even where the colour repeats.
    r->SetSharedMaterial(std::make_shared<Material>("tile", palette[(t / 3) % 6]));
    tiles.push_back(r);
  }
  return tiles;
}

/// Draws one rectangle of a known colour at a known place, and one button.
class MarkerPanel : public HudPanel {
 public:
  // The middle of this rectangle is (40, 35), the pixel the screenshot test samples.
  glm::vec2 min{20, 20}, max{60, 50};
  Color color{1.0f, 0.0f, 1.0f, 1.0f};
  // Counts the calls to OnHud, so a test can tell whether the HUD was drawn once per frame.
  int drawn = 0;
  void OnHud(HudPainter& painter) override {
    ++drawn;
    painter.Rect(min, max, color);
    painter.ProgressBar({100, 20}, {200, 30}, 0.5f, Color::Green());
  }
};

}  // namespace

// Takes the whole way from the display loop to a PNG on disk, then reads that file back, so that
// the loop, the HUD and the row order of the written image are checked together.
TEST(Window, RunsTheLoopAndWritesAScreenshotThatIsNotBlank) {
  Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  Scene scene("window");
  AddCamera(scene, {0, 0, -6});
  AddTiledSphere(scene, 1.5f);
  auto* panel = scene.CreateObject("hud")->AddComponent<MarkerPanel>();

  DisplayLoopOptions loop;
  loop.maxFrames = 300;
  loop.fixedDelta = 1.0f / 60.0f;
  loop.paced = false;
  const DisplayLoopResult result = RunDisplayLoop(display, scene, loop);
  EXPECT_EQ(result.frames, 300);
  EXPECT_FALSE(result.closed);
  // Equal to the frame count: a skipped HUD pass or a second one in the same frame would both show
  // here.
  EXPECT_EQ(panel->drawn, 300);

  TempDir dir;
  std::string error;
  ASSERT_TRUE(display.SaveScreenshot(dir.File("shot.png"), error)) << error;
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds, so the copy below can count
  // on 4 bytes per pixel; channels receives the file's own number.
  stbi_uc* png = stbi_load(dir.File("shot.png").c_str(), &w, &h, &channels, 4);
  ASSERT_NE(png, nullptr);
  Frame shot;
  shot.size = {w, h};
  // Copied before stbi_image_free, as the Frame outlives the decoder's buffer.
  shot.rgba.assign(png, png + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(png);
  // The fixed coordinates below depend on this size: (640, 360) is the middle and (5, 715) is near
  // the top-left corner.
  ASSERT_EQ(shot.size, glm::ivec2(1280, 720));

  // Rows are top first: the HUD rectangle (bottom-left corner) lands at the bottom of the image.
  EXPECT_TRUE(Near(shot.At(40, 35), Bytes(panel->color))) << "HUD marker";
  const glm::ivec4 sky = Bytes(display.Renderer().background);
  EXPECT_TRUE(Near(shot.At(5, 715), sky)) << "corner shows the sky";
  EXPECT_FALSE(Near(shot.At(640, 360), sky)) << "the sphere fills the middle";
  std::set<int> colours;
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < w; x += 4) {
      const glm::ivec4 p = shot.At(x, y);
      // Keeps the top three bits of each channel, eight steps of 32, packed into one number: (217,
      // 77, 64) becomes 6, 2, 2 and so 402. Noise of a few levels mostly stays within one step, so
      // the set counts colours that clearly differ.
      colours.insert((p.r / 32) << 6 | (p.g / 32) << 3 | (p.b / 32));
    }
  EXPECT_GE(colours.size(), 8u) << "tiles of several colours, shaded";
}

// Two virtual cameras look at boxes 40 units apart, so the colour at the centre of the image tells
// which of them is steering the real camera.
TEST(Window, DrawsFromTheLiveVirtualCamera) {
  Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  Scene scene("rig");
  SceneObject* cam = scene.CreateObject("camera");
  cam->AddComponent<Camera>();
  cam->AddComponent<CameraBrain>();
  SceneObject* red = Primitives::AddPart(*scene.CreateObject("left"), "box", Primitives::Box(), Color::Red(), {-20, 0, 0});
  SceneObject* blue = Primitives::AddPart(*scene.CreateObject("right"), "box", Primitives::Box(), {0, 0, 1, 1}, {20, 0, 0});
  auto aimAt = [&](SceneObject* target, int priority) {
    auto* v = scene.CreateObject("view")->AddComponent<VirtualCamera>();
    // Four units in front of the target along z. The target's world position is read here, so the
    // box has to be in place before the view is made.
    v->GetTransform().SetPosition(target->GetTransform().Position() + glm::vec3(0, 0, -4));
    v->lookAt = target;
    v->SetPriority(priority);
    v->blendTime = 0.5f;
    return v;
  };
  // Red has the higher priority, 20 against 10, and must be in the picture after a single frame.
  aimAt(red, 20);
  auto* toBlue = aimAt(blue, 10);

  scene.Frame(1.0f / 60.0f);
  display.RenderFrame(scene);
  glm::ivec4 centre = Grab(display).At(640, 360);
  EXPECT_GT(centre.r, 100);
  EXPECT_LT(centre.b, 60);

  // 30 now beats red's 20. The view moves over gradually, so 60 frames of 1/60 s, one second
  // against a blend of half a second, are run before looking.
  toBlue->SetPriority(30);
  for (int i = 0; i < 60; ++i) scene.Frame(1.0f / 60.0f);  // well past the blend
  display.RenderFrame(scene);
  centre = Grab(display).At(640, 360);
  EXPECT_GT(centre.b, 100);
  EXPECT_LT(centre.r, 60);
}

// Follows two merged boxes through a first draw, an idle draw, changes in place and removals. The
// counters tell which of these rebuilt the merged buffer and how many meshes were rewritten in it.
TEST(Window, MergedMeshesFollowMovesRecoloursAndRemovals) {
  Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  Scene scene("batch");
  AddCamera(scene, {0, 0, -10});
  SceneObject* left = Primitives::AddPart(*scene.CreateObject("a"), "box", Primitives::Box(), Color::Red(), {-2, 0, 0});
  SceneObject* right = Primitives::AddPart(*scene.CreateObject("b"), "box", Primitives::Box(), Color::Green(), {2, 0, 0});
  scene.Frame(1.0f / 60.0f);
  auto* camera = Camera::Main();
  // Grabs the display anew on each call, so it reads whatever was drawn last; call it after the
  // RenderFrame it is meant to judge.
  auto pixelOf = [&](const glm::vec3& p) {
    const glm::vec3 s = camera->WorldToScreenPoint(p);
    return Grab(display).At(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  display.RenderFrame(scene);
  // Held by reference, and Stats() is asked again after each draw, so the numbers belong to the
  // latest RenderFrame.
  const SceneRenderer& r = display.Renderer();
  EXPECT_TRUE(r.Stats().rebuilt);
  EXPECT_EQ(r.Stats().batchedMeshes, 2u);
  EXPECT_GT(pixelOf({-2, 0, 0}).r, 100);

  display.RenderFrame(scene);
  EXPECT_FALSE(r.Stats().rebuilt);
  EXPECT_EQ(r.Stats().rewritten, 0u) << "nothing changed, nothing is rewritten";

  // One change of colour and one of place, on different meshes, hence two rewrites. No scene.Frame
  // lies between the change and the draw: the renderer has to notice both by itself.
  left->GetComponent<MeshRenderer>()->SetColor({0, 0, 1, 1});
  right->GetTransform().SetPosition({2, 2, 0});
  display.RenderFrame(scene);
  EXPECT_FALSE(r.Stats().rebuilt);
  EXPECT_EQ(r.Stats().rewritten, 2u);
  EXPECT_GT(pixelOf({-2, 0, 0}).b, 100) << "recoloured in place";
  EXPECT_GT(pixelOf({2, 2, 0}).g, 100) << "moved in place";
  // A point just below the centre of the box's old place. Background there means that the move
  // left no stale copy behind in the buffer.
  EXPECT_TRUE(Near(pixelOf({2, -0.2f, 0}), Bytes(r.background)));

  // Switching an object off and destroying one both take a mesh out of the merged set, which calls
  // for a rebuild instead of a rewrite. The pointer right must not be used after the next line.
  left->SetActive(false);
  scene.DestroyImmediate(right);
  display.RenderFrame(scene);
  EXPECT_TRUE(r.Stats().rebuilt);
  EXPECT_EQ(r.Stats().batchedMeshes, 0u);
  EXPECT_TRUE(Near(pixelOf({-2, 0, 0}), Bytes(r.background)));
}

// Puts one of each kind into a scene, well apart on the screen, so each counter should read
// exactly one and no sample point is covered by another object.
TEST(Window, DrawsSpritesLinesSeeThroughMeshesAndIcons) {
  Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  Scene scene("things");
  AddCamera(scene, {0, 0, -10});
  // A sprite without pixels shows its procedural icon: the name's colour around the middle.
  auto sprite = std::make_shared<Sprite>();
  // The icon's colour comes from this name alone, so the expected colour further down is computed
  // from the same string.
  sprite->name = "Sprites/Resources/Wood";
  SceneObject* icon = scene.CreateObject("icon");
  icon->AddComponent<SpriteRenderer>(sprite);
  icon->GetTransform().SetPosition({-3, 0, 0});
  icon->GetTransform().SetLocalScale(glm::vec3(2.0f));
  auto* line = scene.CreateObject("line")->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->SetPosition(0, {2, -2, 0});
  line->SetPosition(1, {2, 2, 0});
  line->SetWidth(0.3f);
  line->SetColor({1, 1, 0, 1});
  // The alpha of 0.5 keeps this box out of the merged buffer; it is the one mesh counted in
  // separateMeshes.
  SceneObject* glass =
      Primitives::AddPart(*scene.CreateObject("glass"), "box", Primitives::Box(), {1, 0, 0, 0.5f}, {0, 3, 0});
  (void)glass;
  scene.Frame(1.0f / 60.0f);
  display.RenderFrame(scene);
  const SceneRenderer& r = display.Renderer();
  EXPECT_EQ(r.Stats().sprites, 1u);
  EXPECT_EQ(r.Stats().lines, 1u);
  EXPECT_EQ(r.Stats().separateMeshes, 1u);

  auto* camera = Camera::Main();
  // Read back once and shared by the samples below, since nothing is drawn in between.
  const Frame f = Grab(display);
  auto at = [&](const glm::vec3& p) {
    const glm::vec3 s = camera->WorldToScreenPoint(p);
    return f.At(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  const glm::ivec4 iconEdge = at({-3.0f, 0.6f, 0});  // inside the square, clear of the letter
  EXPECT_TRUE(Near(iconEdge, Bytes(ProceduralIcon::ColorFor(sprite->name)), 12)) << iconEdge.r << "," << iconEdge.g;
  EXPECT_TRUE(Near(at({2, 0, 0}), {255, 255, 0, 255}, 3)) << "lines are unlit";
  // The box's own colour has no blue in it, so the blue found here has to come from what lies
  // behind the glass.
  const glm::ivec4 see = at({0, 3, 0});
  EXPECT_GT(see.r, 150);
  EXPECT_GT(see.b, 60) << "half see-through red over the sky";
}

// White text is looked for by counting near-white pixels around the place where a label should
// stand.
TEST(Window, TextsStandAtTheirPlaceAndHideBehindGeometry) {
  Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  Scene scene("texts");
  AddCamera(scene, {0, 0, -10});
  // Dark grey, so the wall itself is not counted as white by whiteAround.
  Primitives::AddPart(*scene.CreateObject("wall"), "box", Primitives::Box({4, 4, 0.2f}), {0.2f, 0.2f, 0.2f, 1}, {3, 0, 0});
  auto addLabel = [&](const glm::vec3& p, TextLabel::Space space) {
    SceneObject* o = scene.CreateObject("label");
    o->AddComponent<TextLabel>("WWW", space)->SetFontSize(40);
    o->GetTransform().SetPosition(p);
  };
  addLabel({-3, 0, 0}, TextLabel::Space::World);   // in the open
  // Seen from z = -10, the line to this label crosses z = 0 at x = 3 * 10 / 12 = 2.5, inside the
  // wall, which reaches from 1 to 5.
  addLabel({3, 0, 2}, TextLabel::Space::World);    // behind the wall
  addLabel({200, 600, 0}, TextLabel::Space::Screen);
  scene.Frame(1.0f / 60.0f);
  display.RenderFrame(scene);
  const Frame f = Grab(display);
  // Looks at 61 by 31 pixels around c. A count is used because the exact shape of the glyphs
  // depends on the font; the centre must lie far enough from the image's edge for the whole window
  // to fit.
  auto whiteAround = [&](glm::vec2 c) {
    int n = 0;
    for (int y = -15; y <= 15; ++y)
      for (int x = -30; x <= 30; ++x) n += Near(f.At(int(c.x) + x, int(c.y) + y), {255, 255, 255, 255}, 10);
    return n;
  };
  auto* camera = Camera::Main();
  auto screen = [&](const glm::vec3& p) { return glm::vec2(camera->WorldToScreenPoint(p)); };
  EXPECT_GT(whiteAround(screen({-3, 0, 0})), 20);
  EXPECT_EQ(whiteAround(screen({3, 0, 2})), 0) << "hidden by the wall";
  EXPECT_GT(whiteAround({200, 600}), 20) << "screen texts use bottom-left pixels";
}

// The far side of a tiled ball skipped behind its solid body: many tiles are left out, and the
// frame is the same as with every tile drawn, from afar and from just above the surface.
TEST(Window, TilesBehindASolidSphereAreSkippedWithoutChangingTheFrame) {
  Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  Scene scene("solid");
  AddTiledSphere(scene, 2.0f);
  SceneObject* body = scene.CreateObject("body");
  auto* solid = body->AddComponent<SolidSphere>();
  // The corners of the tiles lie at radius 2.0, but the middle of a flat tile dips nearer to the
  // centre. A body reaching past that dip would count visible tiles as hidden.
  solid->radius = 1.85f;  // inside every flat tile
  SceneObject* cam = AddCamera(scene, {0, 0, -8});
  // The second eye is about 2.43 from the centre, only 0.43 above the surface, where the horizon
  // is close and most of the ball is out of sight.
  for (const glm::vec3 eye : {glm::vec3(0, 0, -8), glm::vec3(0.5f, 2.3f, -0.6f), glm::vec3(-3, 1, 2)}) {
    SCOPED_TRACE(std::to_string(eye.x) + "," + std::to_string(eye.y) + "," + std::to_string(eye.z));
    cam->GetTransform().SetPosition(eye);
    cam->GetTransform().LookAt({0, 0, 0});
    // Stepped once per eye: the two draws below then show the same state and differ only in
    // whether the solid body is enabled.
    scene.Frame(1.0f / 60.0f);
    solid->SetEnabled(false);
    display.RenderFrame(scene);
    const Frame all = Grab(display);
    // Shows that the reference image really has every tile drawn; without this the comparison
    // could pass with both draws skipping.
    EXPECT_EQ(display.Renderer().Stats().hiddenMeshes, 0u);
    solid->SetEnabled(true);
    display.RenderFrame(scene);
    const Frame skipped = Grab(display);
    EXPECT_GT(display.Renderer().Stats().hiddenMeshes, 50u) << "of 320 tiles";
    // Counts differing pixels on every second column and row, a quarter of the image.
    int differ = 0;
    for (int y = 0; y < all.size.y; y += 2)
      for (int x = 0; x < all.size.x; x += 2) differ += !Near(all.At(x, y), skipped.At(x, y), 2);
    EXPECT_EQ(differ, 0);
  }
}

// Fading a merged mesh keeps the merged buffer as it is: the mesh is left out of it and drawn on
// its own, see-through, until it is solid again.
TEST(Window, AFadingMergedMeshKeepsTheBufferAndShowsWhatIsBehindIt) {
  Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  Scene scene("fade");
  AddCamera(scene, {0, 0, -10});
  // Nearer to the camera than the green wall, so both lie on the line through the centre pixel.
  SceneObject* front = Primitives::AddPart(*scene.CreateObject("a"), "box", Primitives::Box(), Color::Red(), {0, 0, -1});
  Primitives::AddPart(*scene.CreateObject("b"), "box", Primitives::Box({3, 3, 0.2f}), Color::Green(), {0, 0, 1});
  scene.Frame(1.0f / 60.0f);
  display.RenderFrame(scene);
  const SceneRenderer& r = display.Renderer();
  EXPECT_GT(Grab(display).At(640, 360).r, 100);

  front->GetComponent<MeshRenderer>()->SetFade(0.3f);
  display.RenderFrame(scene);
  EXPECT_FALSE(r.Stats().rebuilt);
  EXPECT_EQ(r.Stats().rewritten, 0u);
  // The faded mesh still counts as batched while it is also drawn separately: 2 batched and 1
  // separate for two boxes.
  EXPECT_EQ(r.Stats().batchedMeshes, 2u);
  EXPECT_EQ(r.Stats().separateMeshes, 1u);
  const glm::ivec4 through = Grab(display).At(640, 360);
  EXPECT_GT(through.g, through.r) << "the green wall shows through the faded box";

  // Full fade puts the mesh back among the merged ones, again without a rebuild.
  front->GetComponent<MeshRenderer>()->SetFade(1.0f);
  display.RenderFrame(scene);
  EXPECT_FALSE(r.Stats().rebuilt);
  EXPECT_EQ(r.Stats().separateMeshes, 0u);
  EXPECT_GT(Grab(display).At(640, 360).r, 100);
}

// The still casters' shadow map is kept while the view barely changes; a moving box is drawn over
// it each frame, so its shadow follows it (a frame late: each frame shows the map drawn the frame
// before), the still pillar's shadow stays, and the ground where the box stood is lit again. Once
// the box stops its shadow catches up, and after standing still a while it joins the kept map.
TEST(Window, AMovingBoxCastsItsShadowOverTheKeptShadowsOfStillOnes) {
  Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  Scene scene("shadows");
  // The centre at -0.05 with a height of 0.1 puts the top of the ground at y = 0, the height at
  // which the lambda at samples.
  Primitives::AddPart(*scene.CreateObject("field"), "ground", Primitives::Box(), {0.55f, 0.75f, 0.4f}, {0, -0.05f, 0},
                      {40, 0.1f, 40});
  auto* env = scene.CreateObject("environment")->AddComponent<Environment>();
  env->sunFromView = {1.0f, 1.2f, 0.0f};  // from the right: shadows fall to the left
  Primitives::AddPart(*scene.CreateObject("pillar"), "pillar", Primitives::Box(), {0.8f, 0.8f, 0.8f}, {3, 1, 0},
                      {0.6f, 2, 0.6f});
  SceneObject* mover = scene.CreateObject("mover");
  Primitives::AddPart(*mover, "box", Primitives::Box(), {0.8f, 0.3f, 0.3f}, {0, 1, 0}, {0.6f, 2, 0.6f});
  mover->GetTransform().SetPosition({-1, 0, 0});
  SceneObject* cam = AddCamera(scene, {0, 7, -12});
  const SceneRenderer& r = display.Renderer();
  // One whole step: advance, draw, read back. The counters read after it belong to this draw.
  const auto frame = [&] {
    scene.Frame(1.0f / 60.0f);
    display.RenderFrame(scene);
    return Grab(display);
  };
  const auto at = [&](const Frame& f, float x) {
    const glm::vec3 s = Camera::Main()->WorldToScreenPoint({x, 0, 0});
    return f.At(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  // Thrown away: a frame shows the shadow map drawn before it, so the second frame is the first to
  // show these shadows.
  frame();
  const Frame first = frame();
  // Open ground between the box and the pillar, used as the lit reference. Green is the ground's
  // strongest channel, so shade shows most clearly there.
  const int open = at(first, 0.5f).g;
  EXPECT_LT(at(first, 2.2f).g, open - 20) << "left of the pillar";
  EXPECT_LT(at(first, -1.8f).g, open - 20) << "left of the box";

  // Moving (and the view sliding a little): the kept map is not drawn again, however long it moves.
  int redrawn = 0;
  for (int i = 1; i <= 45; ++i) {
    // Goes from -1 to -4 in 45 steps of 1/15; the samples at i = 15, 30 and 45 see the box at -2,
    // -3 and -4.
    const float x = -1.0f - 3.0f * static_cast<float>(i) / 45.0f;
    mover->GetTransform().SetPosition({x, 0, 0});
    cam->GetTransform().SetPosition(cam->GetTransform().Position() + glm::vec3(0.002f, 0, 0));
    const Frame f = frame();
    EXPECT_TRUE(r.Stats().shadowFrameKept) << i;
    EXPECT_EQ(r.Stats().movingCasters, 1u) << i;
    // The first step is left out, since that is when the box stops being a still caster and the
    // kept map may need one more draw without it.
    if (i > 1) redrawn += r.Stats().stillShadowsDrawn ? 1 : 0;
    if (i % 15 != 0) continue;
    SCOPED_TRACE(x);
    EXPECT_LT(at(f, x - 0.6f).g, open - 20) << "its shadow follows it";
    // At i = 30 this is -3 + 1.2 = -1.8, the very spot that was in shadow in the first image.
    EXPECT_NEAR(at(f, x + 1.2f).g, open, 6) << "where its shadow was is lit again";
    EXPECT_LT(at(f, 2.2f).g, open - 20) << "the pillar's shadow stays";
  }
  EXPECT_EQ(redrawn, 0) << "the still casters are drawn once";
  // One frame for the map to catch up with the last position; the next one shows it.
  frame();
  EXPECT_LT(at(frame(), -4.8f).g, open - 20) << "stopped, its shadow is where it stands";
  bool joined = false;
  for (int i = 0; i < 40; ++i) {
    frame();
    // The flag describes a single draw, so it is gathered over the 40 frames; which of them
    // redraws the map is left open.
    joined = joined || r.Stats().stillShadowsDrawn;
  }
  EXPECT_TRUE(joined) << "standing still, it joins the still casters";
  const Frame settled = frame();
  EXPECT_EQ(r.Stats().movingCasters, 0u);
  EXPECT_FALSE(r.Stats().stillShadowsDrawn);
  EXPECT_LT(at(settled, -4.8f).g, open - 20);

  // Turning the view far enough draws the map anew for the new sun.
  cam->GetTransform().SetPosition({6, 7, -10});
  cam->GetTransform().LookAt({0, 0, 0});
  frame();
  EXPECT_FALSE(r.Stats().shadowFrameKept);
  EXPECT_TRUE(r.Stats().stillShadowsDrawn);
}
