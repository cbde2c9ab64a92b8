/*
 * Checks the visual side of resources: looking up sprites and templates by kind, and the
 * short-lived copies and popups that fly or fade in a scene. Lookups run against a loader that
 * records each path it is asked for, with the static caches emptied around each test. Effects are
 * started from a fixed giver, then the scene is stepped at 60 frames a second until the named copy
 * is gone. What the copy looked like at its end is read from a Farewell, which a recorder
 * component fills in as the object is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/assets/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "inventory/AnimationResources.h"
#include "inventory/ResourcesHelper.h"
#include "inventory/SpriteAndTextPopup.h"
#include "inventory/TextAndImageView.h"

using engine::Scene;
using engine::SceneObject;
using engine::Template;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Remembers where its object was, and its label's alpha, when the object was destroyed.
struct Farewell {
  // NAN fails any comparison, so a test that reads the position or alpha of an object that was
  // never destroyed fails rather than passing on a default.
  glm::vec3 position{NAN};
  float alpha = NAN;
  int destroyed = 0;
};

// Writes through a plain pointer, so the Farewell must outlive the object. A Farewell local to a
// test dies before the fixture's scene does, which is why tests run the scene until the recorded
// copy is gone.
class FarewellRecorder : public engine::Component {
 public:
  explicit FarewellRecorder(Farewell* out) : out_(out) {}

 protected:
  void OnDestroyed() override {
    out_->position = GetTransform().Position();
    // The label is looked up only now, so it may be added after the recorder, as Popup does.
    // Without a label alpha stays NAN.
    if (auto* label = GetComponent<engine::TextLabel>()) out_->alpha = label->Alpha();
    ++out_->destroyed;
  }

 private:
  Farewell* out_;
};

// With no farewell the copy is a bare object; its name is how tests find it in the scene.
Template Copy(const std::string& name, Farewell* farewell = nullptr) {
  return Template(name, [farewell](SceneObject& root) {
    if (farewell) root.AddComponent<FarewellRecorder>(farewell);
  });
}

// Label and icon sit on the root next to the recorder, so the recorder's GetComponent finds the
// same label that the popup fades.
Template Popup(Farewell* farewell) {
  return Template("Popup", [farewell](SceneObject& root) {
    root.AddComponent<FarewellRecorder>(farewell);
    auto* popup = root.AddComponent<SpriteAndTextPopup>();
    popup->resourceText = root.AddComponent<engine::TextLabel>();
    popup->iconImage = root.AddComponent<engine::SpriteRenderer>();
  });
}

class ResourceEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Flight times and spawn offsets vary at random; a fixed seed makes each run repeat, while the
    // tests still check ranges rather than exact draws.
    engine::Random::Seed(11);
    giver = scene.CreateObject("giver");
    giver->GetTransform().SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
  }

  /// Frames until `name` is gone; the seconds it took.
  float RunUntilGone(const std::string& name, float limit = 3.0f) {
    // Time is counted in whole frames, so results can run a little over the real duration. If the
    // object never goes, the result is at least `limit`, which breaks the callers' upper bounds
    // instead of hanging.
    float elapsed = 0.0f;
    while (elapsed < limit) {
      if (!scene.Find(name)) return elapsed;
      scene.Frame(kFrame);
      elapsed += kFrame;
    }
    return elapsed;
  }

  Scene scene{"effects"};
  SceneObject* giver = nullptr;
};

// Both Assets and ResourcesHelper keep static state. It is emptied before each test so that an
// earlier lookup cannot hide a load, and again afterwards so that these fake sprites do not reach
// other tests.
class CountingAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Assets::Clear();
    ResourcesHelper::ClearCaches();
    // The loader captures the fixture to fill `loads`, so no sprite may be loaded through it once
    // the fixture is gone.
    engine::Assets::RegisterLoader<engine::Sprite>([this](const std::string& path) -> std::shared_ptr<const engine::Sprite> {
      loads.push_back(path);
      // Cactus plays the asset that does not exist; any other path yields a sprite named after
      // itself, which lets tests read the path back from the name.
      if (path == "Sprites/Resources/Cactus") return nullptr;
      return std::make_shared<const engine::Sprite>(engine::Sprite{path, {}, {}, engine::Color::White(), {}, {}});
    });
  }
  void TearDown() override {
    engine::Assets::Clear();
    ResourcesHelper::ClearCaches();
  }
  std::vector<std::string> loads;
};

}  // namespace

TEST_F(CountingAssets, EachPathIsLoadedOnceAndAMissingOneStaysMissing) {
  auto axe = ResourcesHelper::GetWeaponSprite(WeaponType::Axe, 2);
  ASSERT_TRUE(axe);
  EXPECT_EQ(axe->name, "Sprites/Weapons/Axe_2");
  EXPECT_EQ(ResourcesHelper::GetWeaponSprite(WeaponType::Axe, 2), axe);
  EXPECT_EQ(ResourcesHelper::GetResourceSprite(ResourceType::Cactus), nullptr);
  EXPECT_EQ(ResourcesHelper::GetResourceSprite(ResourceType::Cactus), nullptr);
  EXPECT_EQ(ResourcesHelper::GetResourceSprite(ResourceType::BlueGem)->name, "Sprites/Resources/BlueGem");
  // Five lookups cause three loads. Cactus is listed once though it was asked for twice, so a miss
  // is remembered as well as a hit.
  EXPECT_EQ(loads, (std::vector<std::string>{"Sprites/Weapons/Axe_2", "Sprites/Resources/Cactus",
                                             "Sprites/Resources/BlueGem"}));
}

TEST_F(CountingAssets, TemplatesComeFromTheirOwnPathsAndCache) {
  engine::Assets::Register("Prefabs/Resources_min/Wood", std::make_shared<const Template>(Copy("wood")));
  engine::Assets::Register("Prefabs/Weapons_min/Pick_3", std::make_shared<const Template>(Copy("pick")));
  auto wood = ResourcesHelper::GetResourcePrefab(ResourceType::Wood);
  ASSERT_TRUE(wood);
  EXPECT_EQ(wood->Name(), "wood");
  EXPECT_EQ(ResourcesHelper::GetWeaponPrefab(WeaponType::Pick, 3)->Name(), "pick");
  // Nothing is registered under Stone's path, so the lookup gives null rather than another kind's
  // template.
  EXPECT_EQ(ResourcesHelper::GetResourcePrefab(ResourceType::Stone), nullptr);
  // The sprite of the same kind is kept apart from its template.
  EXPECT_EQ(ResourcesHelper::GetResourceSprite(ResourceType::Wood)->name, "Sprites/Resources/Wood");
}

TEST_F(ResourceEffectsTest, GiveResourceCallsBackOnceAfterTheCopyIsGone) {
  Farewell farewell;
  const Template copy = Copy("flying", &farewell);
  int calls = 0;
  bool goneAtCall = false;
  AnimationResources::GiveResource(giver->GetTransform(), &copy, glm::vec3(4.0f, 2.0f, 3.0f), glm::vec3(0, 1, 0),
                                   [&] {
                                     ++calls;
                                     SceneObject* o = scene.Find("flying");
                                     // Either answer counts as gone: during the callback the
                                     // object may still be listed in the scene while already
                                     // marked for destruction.
                                     goneAtCall = !o || o->IsDestroying();
                                   });
  const float took = RunUntilGone("flying");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(goneAtCall);
  EXPECT_GE(took, 0.9f);
  // A flight lasts between 0.9 and 1.2 s; three frames (0.05 s) allow for counting in whole steps.
  EXPECT_LE(took, 1.2f + 3 * kFrame);
  EXPECT_LT(glm::distance(farewell.position, glm::vec3(4.0f, 2.0f, 3.0f)), 1e-4f);
  // One more second of frames would expose a callback that repeats.
  for (int i = 0; i < 60; ++i) scene.Frame(kFrame);
  EXPECT_EQ(calls, 1);

  // Without a callback the copy flies and goes just the same.
  AnimationResources::GiveResource(giver->GetTransform(), &copy, glm::vec3(4.0f, 2.0f, 3.0f), glm::vec3(0, 1, 0));
  // Shows that the copy really was made; otherwise RunUntilGone would return 0 and the upper bound
  // would pass with nothing having flown.
  EXPECT_NE(scene.Find("flying"), nullptr);
  EXPECT_LE(RunUntilGone("flying"), 1.2f + 3 * kFrame);
}

TEST_F(ResourceEffectsTest, GiveResourceStraightUpRisesWithoutLeanAndOnTheGiverStillLands) {
  Farewell farewell;
  const Template copy = Copy("up", &farewell);
  AnimationResources::GiveResource(giver->GetTransform(), &copy, glm::vec3(1.0f, 6.0f, 3.0f), glm::vec3(0, 1, 0));
  SceneObject* o = scene.Find("up");
  ASSERT_NE(o, nullptr);
  const glm::vec3 spawn = o->GetTransform().Position();
  EXPECT_FLOAT_EQ(spawn.x, 1.0f);
  EXPECT_FLOAT_EQ(spawn.z, 3.0f);
  // The copy starts 0.4 to 0.5 from the giver towards the target. Straight up from y = 2 that is
  // 2.4 to 2.5, with x and z unchanged.
  EXPECT_GE(spawn.y, 2.4f);
  EXPECT_LE(spawn.y, 2.5f);
  EXPECT_NEAR(o->GetTransform().LocalScale().x, 1.2f, 1e-6f);
  RunUntilGone("up");
  EXPECT_LT(glm::distance(farewell.position, glm::vec3(1.0f, 6.0f, 3.0f)), 1e-4f);

  // A target on the giver itself has no direction; the copy still flies and calls back.
  int calls = 0;
  // Target minus giver is the zero vector, and normalising it would give NaN. The distance check
  // below would fail on a NaN position, so it covers this case as well as the landing.
  AnimationResources::GiveResource(giver->GetTransform(), &copy, giver->GetTransform().Position(), glm::vec3(0, 1, 0),
                                   [&] { ++calls; });
  RunUntilGone("up");
  EXPECT_EQ(calls, 1);
  EXPECT_LT(glm::distance(farewell.position, glm::vec3(1.0f, 2.0f, 3.0f)), 1e-4f);
}

TEST_F(ResourceEffectsTest, GiveResourceWhoseCopyIsDestroyedByOthersNeverCallsBack) {
  const Template copy = Copy("doomed");
  int calls = 0;
  AnimationResources::GiveResource(giver->GetTransform(), &copy, glm::vec3(4, 2, 3), glm::vec3(0, 1, 0), [&] { ++calls; });
  // One frame lets the flight get under way before the copy is taken from it.
  scene.Frame(kFrame);
  scene.Destroy(scene.Find("doomed"));
  // 90 frames are 1.5 s, longer than the longest flight of 1.2 s, so a callback that was merely
  // late would have shown up.
  for (int i = 0; i < 90; ++i) scene.Frame(kFrame);
  EXPECT_EQ(calls, 0);

  // No template: nothing flies, and the delivery is counted at once.
  AnimationResources::GiveResource(giver->GetTransform(), nullptr, glm::vec3(4, 2, 3), glm::vec3(0, 1, 0), [&] { ++calls; });
  // No frame has run since the call, so the callback was made inside GiveResource itself. Callers
  // must be ready for it to fire before the call returns.
  EXPECT_EQ(calls, 1);
}

TEST_F(ResourceEffectsTest, CollectAimsWhereTheTargetWasAtTheCall) {
  SceneObject* tool = scene.CreateObject("tool");
  tool->GetTransform().SetPosition(glm::vec3(3.0f, 2.5f, 3.0f));
  Farewell farewell;
  const Template copy = Copy("chip", &farewell);
  AnimationResources::Collect(giver->GetTransform(), tool->GetTransform(), &copy);
  SceneObject* o = scene.Find("chip");
  ASSERT_NE(o, nullptr);
  const glm::vec3 spawn = o->GetTransform().Position();
  EXPECT_NEAR(spawn.y, 3.0f, 1e-5f);  // one unit up the giver's axis
  // The start is scattered by up to 0.2 along x and z; only the height is fixed.
  EXPECT_LE(std::abs(spawn.x - 1.0f), 0.2f + 1e-5f);
  EXPECT_LE(std::abs(spawn.z - 3.0f), 0.2f + 1e-5f);
  // The tool moves away in mid-flight. The chip must still land at (3, 2.5, 3), so Collect takes
  // the target's position once and does not follow its transform.
  tool->GetTransform().SetPosition(glm::vec3(-5.0f, 0.0f, 0.0f));

  const float took = RunUntilGone("chip");
  EXPECT_GE(took, 0.8f);
  EXPECT_LE(took, 1.1f + 3 * kFrame);
  EXPECT_LT(glm::distance(farewell.position, glm::vec3(3.0f, 2.5f, 3.0f)), 1e-4f);
}

TEST_F(ResourceEffectsTest, PopupRisesFadesAndIsGoneAfterFourTenths) {
  Farewell farewell;
  const Template popup = Popup(&farewell);
  auto icon = std::make_shared<const engine::Sprite>(engine::Sprite{"Wood", {}, {}, engine::Color::White(), {}, {}});
  AnimationResources::ShowSpriteAndTextPopup(giver->GetTransform(), &popup, icon, "+2");
  SceneObject* o = scene.Find("Popup");
  ASSERT_NE(o, nullptr);
  auto* view = o->GetComponent<SpriteAndTextPopup>();
  EXPECT_EQ(view->ResourceText()->Text(), "+2");
  EXPECT_EQ(view->IconImage()->GetSprite(), icon);
  // The popup starts 1.4 above the giver: 2 + 1.4 = 3.4. It ends at 3.6, having risen 0.2 while
  // its label faded to nothing.
  EXPECT_NEAR(o->GetTransform().Position().y, 3.4f, 1e-5f);

  EXPECT_NEAR(RunUntilGone("Popup"), 0.4f, 3 * kFrame);
  EXPECT_EQ(farewell.destroyed, 1);
  EXPECT_NEAR(farewell.position.y, 3.6f, 1e-5f);
  EXPECT_FLOAT_EQ(farewell.alpha, 0.0f);
}

TEST(TextAndImageView, InitSetsTextThenImage) {
  Scene scene{"view"};
  SceneObject* o = scene.CreateObject("button");
  auto* view = o->AddComponent<TextAndImageView>();
  view->resourceText = o->AddComponent<engine::TextLabel>("", engine::TextLabel::Space::Screen);
  view->iconImage = o->AddComponent<engine::SpriteRenderer>();
  auto sprite = std::make_shared<const engine::Sprite>();
  view->Init("x3", sprite);
  EXPECT_EQ(view->ResourceText()->Text(), "x3");
  EXPECT_EQ(view->IconImage()->GetSprite(), sprite);
  view->SetText("x4");
  // A null image is accepted and clears the icon.
  view->SetImage(nullptr);
  EXPECT_EQ(view->ResourceText()->Text(), "x4");
  EXPECT_EQ(view->IconImage()->GetSprite(), nullptr);
}
