// How the bundled levels answer the player, played through the joystick: a chop plays the
// level's haptic and throws the level's chips, a hit enemy sparks and flashes, a working machine
// moves through its strokes at the level's pace, and the view turns to the NPC or machine the
// character walks up to and back when it walks away.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "app/LevelLoader.h"
#include "combat/Enemy.h"
#include "core/Constants.h"
#include "crafting/ResourceCraftStation.h"
#include "crafting/StationMotion.h"
#include "crafting/WeaponCraftStation.h"
#include "e2e/Stick.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Flash.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/ParticleEffect.h"
#include "inventory/ResourceController.h"
#include "opening/ANpc.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/CameraOrbit.h"
#include "player/Player.h"
#include "player/UnitFixture.h"
#include "player/VirtualCameraController.h"
#include "support/RunProgram.h"

namespace {

using R = ResourceType;
// Every time in these tests is turned into frames of this length, so 1 second is 50 frames, and a
// tolerance such as 2.5 frames is 0.05 seconds.
constexpr float kFrame = 0.02f;

std::string LevelPath(const std::string& name) { return std::string(HEXPLANET_SOURCE_DIR) + "/levels/" + name; }

// Each test gets its own settings store, temporary directory and scene, and drives the character
// only after one of the Load overloads has filled in `scene`, `hero` and `stick`. `hero` is a
// plain pointer into the scene and is valid only while that scene lives.
class Feel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The planet list is static and outlives a test, so planets registered by an earlier test must
    // be dropped before a level is built.
    Hexsphere::planetInstances.clear();
    engine::SetPrefs(store.get());
    // A fixed seed makes the random choices repeat from run to run.
    engine::Random::Seed(1);
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  }
  void TearDown() override {
    // The scene is destroyed while the settings store is still installed, so the store outlives
    // everything that was built on it.
    scene.reset();
    engine::SetPrefs(nullptr);
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);  // later tests in this process read info lines
  }

  void Load(const std::string& path) { Load(ReadLevelFile(path)); }
  /// `base` (a bundled level) with `extra` sections added or replaced.
  void Load(const std::string& base, const nlohmann::json& extra) {
    nlohmann::json level = nlohmann::json::parse(ReadFile(LevelPath(base)));
    // The merge is shallow: a key in `extra` replaces the whole section of that name. Passing one
    // entry under "sources" therefore leaves the level with that source alone, while the sections
    // not named stay as in `base`.
    for (auto it = extra.begin(); it != extra.end(); ++it) level[it.key()] = it.value();
    const std::string path = dir.File("level.json");
    WriteFile(path, level.dump());
    // The merged level goes through a file and ReadLevelFile, so it is read the same way as a
    // bundled one.
    Load(path);
  }
  void Load(const LevelFile& file) {
    json = file.json;
    scene = std::make_unique<engine::Scene>(file.sceneName);
    BuildLevel(*scene, file);
    Frame();
    hero = scene->FindFirst<Player>();
    ASSERT_NE(hero, nullptr);
    // The stick is made anew for each load because it is built from the joystick and the transform
    // of this scene's character.
    stick = std::make_unique<Stick>(*scene->FindFirst<engine::Joystick>(), hero->GetTransform());
  }
  /// One frame, drawn as a window would draw it (bursts are only thrown where they can be seen).
  void Frame() {
    if (engine::Camera* view = engine::Camera::Main()) view->MarkDrawn();
    scene->Frame(kFrame);
  }
  void Run(double seconds, const std::function<void()>& each = {}) {
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.15 seconds is 7.5 frames
    // and runs as 8. `each` is called after its frame and so sees that frame's result.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
      Frame();
      if (each) each();
    }
  }
  // Asks `goal` again before each frame, so a moving target is followed. `done` is checked first,
  // so no frame runs if it already holds, and once more at the end, so success on the very last
  // frame still counts. A limit of 20 seconds is 1000 frames.
  bool SteerUntil(const std::function<glm::vec3()>& goal, const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame) && !done(); ++i) {
      stick->Toward(goal());
      Frame();
    }
    stick->Release();
    return done();
  }
  /// Walks straight away from `from` for `seconds`.
  void WalkAwayFrom(const glm::vec3& from, double seconds) {
    const glm::vec3 at = hero->GetTransform().Position();
    // The goal is fixed from the starting position, on the far side from `from`: starting 2 units
    // away, it lies 8 units further on. `done` is constantly false, so the walk uses up the full
    // time and the result has no meaning here.
    SteerUntil([&] { return at + (at - from) * 4.0f; }, [] { return false; }, seconds);
  }
  // The index is the same number a level file gives as "tile", which is why the tests can look up
  // an entry by 19 and then ask for tile 19 here.
  Tile& TileNo(int index) { return *scene->FindFirst<Hexsphere>()->tiles.at(static_cast<std::size_t>(index)); }
  int Held(R type) { return hero->GetInventory().GetResourcesByType(type).Value(); }
  int Particles() const {
    int n = 0;
    // Particles are recognised by object name alone, so this counts those of all bursts in the
    // scene together, whichever effect threw them.
    for (engine::MeshRenderer* r : scene->FindAll<engine::MeshRenderer>()) n += r->Object().Name() == "Particle";
    return n;
  }
  engine::VirtualCamera* Live() const {
    // Comparing this with OwnView() tells whether the view has turned. It changes when another
    // virtual camera takes over, which can be well before the blend to it has finished.
    return engine::Camera::Main()->GetComponent<engine::CameraBrain>()->Live();
  }
  engine::VirtualCamera* OwnView() const { return hero->GetComponent<VirtualCameraController>()->VirtualCamera(); }

  unitfixture::HapticsProbe haptics;
  unitfixture::GameAssets assets;
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
  TempDir dir;
  nlohmann::json json;
  std::unique_ptr<engine::Scene> scene;
  Player* hero = nullptr;
  std::unique_ptr<Stick> stick;
};

/// Degrees between two rotations.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
  // q and -q are the same rotation, hence the absolute value, and the cap at 1 keeps rounding from
  // making acos return NaN. A dot of 0.9962 gives about 10 degrees. The float just below 1 already
  // gives about 0.04 degrees, so the limits of 0.01 and 1e-4 used below hold only when the dot
  // rounds to 1.
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

TEST_F(Feel, ChoppingTheDemosTreePlaysTheLevelsHapticShakesFlashesAndThrowsChips) {
  Load(LevelPath("demo.json"));
  nlohmann::json entry;
  // The expected values are taken from the level's own entry, so the demo can be retuned without
  // touching this test.
  for (const auto& s : json["sources"])
    if (s["tile"] == 19) entry = s;
  ASSERT_FALSE(entry.is_null());
  ResourceController* tree = TileNo(19).Object().GetComponentInChildren<ResourceController>();
  ASSERT_NE(tree, nullptr);
  Run(1.0);  // the tree has grown in
  // Taken once the tree has settled, since both the shake and the return to rest are measured
  // against it.
  const glm::quat rest = tree->GetTransform().LocalRotation();

  // The first unit of wood is the sign that a swing has connected, and steering stops on that
  // frame, while the effects of the hit are still fresh.
  ASSERT_TRUE(SteerUntil([&] { return tree->GetTransform().Position(); }, [&] { return Held(R::Wood) > 0; }, 20.0))
      << "the character never chopped the tree";
  EXPECT_GT(haptics.device.played, 0);
  EXPECT_FLOAT_EQ(haptics.device.lastIntensity, entry["haptic"]["amplitude"].get<float>());
  EXPECT_FLOAT_EQ(haptics.device.lastSharpness, entry["haptic"]["freq"].get<float>());
  EXPECT_FLOAT_EQ(haptics.device.lastDuration, entry["haptic"]["duration"].get<float>());
  EXPECT_EQ(haptics.device.lastPreset, engine::HapticPreset::Success);
  ASSERT_NE(tree->flash.Get(), nullptr);
  EXPECT_GE(tree->flash->Plays(), 1);

  // The chips fly for a moment above the tree and are gone; the tree rocks by about the level's
  // angle and comes back to rest.
  const int chips = entry["hitEffect"]["particles"].get<int>();
  const float shake = entry["hitEffect"]["shake"].get<float>();
  int most = 0;
  float widest = 0.0f;
  // Chips and tilt are sampled on each of the 8 frames and the largest kept, because neither need
  // be at its peak on a particular frame.
  Run(0.15, [&] {
    most = std::max(most, Particles());
    widest = std::max(widest, AngleBetween(tree->GetTransform().LocalRotation(), rest));
  });
  EXPECT_GE(most, chips) << "every chip of the hit flies";
  // The bounds are wide because frames 0.02 seconds apart can miss the true peak: a level shake of
  // 10 degrees would accept anything between 3 and 15.
  EXPECT_GT(widest, shake * 0.3f);
  EXPECT_LT(widest, shake * 1.5f);
  WalkAwayFrom(tree->GetTransform().Position(), 1.0);  // out of reach: no more hits
  Run(1.0);
  EXPECT_EQ(Particles(), 0) << "the chips are gone";
  EXPECT_LT(AngleBetween(tree->GetTransform().LocalRotation(), rest), 0.01f);
  EXPECT_FALSE(tree->flash->Running());
}

TEST_F(Feel, ASourceThatNamesNoHapticStillGivesOneThatCanBeFelt) {
  // A level from before hit haptics: its tree names none.
  Load("first.json", {{"sources", nlohmann::json::parse(R"([{"tile": 12, "resource": "Wood", "capacity": 30}])")}});
  ResourceController* tree = TileNo(12).Object().GetComponentInChildren<ResourceController>();
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(SteerUntil([&] { return tree->GetTransform().Position(); }, [&] { return Held(R::Wood) > 0; }, 20.0));
  // With no haptic in the entry there is no level value to compare with, so only a strength and a
  // length above zero are required.
  EXPECT_GT(haptics.device.lastIntensity, 0.0f);
  EXPECT_GT(haptics.device.lastDuration, 0.0f);
}

TEST_F(Feel, AHitEnemySparksAndFlashes) {
  // A guard beside the first level's start, with sparks of its own.
  Load("first.json", {{"enemies", nlohmann::json::parse(R"([{"name": "Guard", "tile": 35, "weaponLevel": 1,
      "watchRadius": 2, "fullHP": 50, "hitEffect": {"particles": 6, "color": "#40e0ff"}}])")}});
  auto* guard = scene->FindFirst<Enemy>();
  ASSERT_NE(guard, nullptr);
  ASSERT_NE(guard->hitFlash.Get(), nullptr);
  // Lost health is what shows that a hit landed, and stopping on that frame leaves the sparks in
  // the scene for the colour check below.
  ASSERT_TRUE(SteerUntil([&] { return guard->GetTransform().Position(); },
                         [&] { return guard->GetCurrentHP() < guard->GetFullHP(); }, 30.0))
      << "the character never hit the guard";
  EXPECT_GE(guard->hitEffect->Emitted(), 6);
  EXPECT_GE(guard->hitFlash->Plays(), 1);
  bool blue = false;
  // The colour #40e0ff has red 64/255, about 0.25, and blue 1.0, which the limits 0.3 and 0.9 let
  // through. One matching particle is enough.
  for (engine::MeshRenderer* r : scene->FindAll<engine::MeshRenderer>())
    blue = blue || (r->Object().Name() == "Particle" && r->GetColor().b > 0.9f && r->GetColor().r < 0.3f);
  EXPECT_TRUE(blue) << "the sparks have the level's colour";
}

TEST_F(Feel, TheDemosSawmillWorksThroughItsStrokesOncePerTaskAtTheLevelsPace) {
  Load(LevelPath("demo.json"));
  nlohmann::json entry;
  for (const auto& m : json["craftMachines"])
    if (m["name"] == "Sawmill") entry = m;
  ResourceCraftStation* sawmill = nullptr;
  for (ResourceCraftStation* s : scene->FindAll<ResourceCraftStation>())
    if (s->Name() == "Sawmill") sawmill = s;
  ASSERT_NE(sawmill, nullptr);
  auto* motion = sawmill->GetComponent<StationMotion>();
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->kind, StationMotionKind::Saw);
  engine::Transform& body = motion->body->GetTransform();
  // The pose before any work, against which both the swings and the two rest checks are measured.
  const glm::quat rest = body.LocalRotation();
  const float time = entry["time"].get<float>();
  const int strokes = entry["animation"]["strokes"].get<int>();

  Run(0.5);
  EXPECT_LT(AngleBetween(body.LocalRotation(), rest), 1e-4f) << "idle, the saw rests";
  ASSERT_TRUE(sawmill->AddToWork({{R::Wood, 4}}));  // two tasks
  const engine::Animator& animator = *sawmill->animator;
  // The speed stretches the clip to the level's time: a clip of 1 second with a time of 2 would
  // play at 0.5. The working clip is found by its place, index 1.
  EXPECT_FLOAT_EQ(animator.GetFloat(Constants::Animation::SPEED_PROCESS), animator.Clips()[1]->length / time);

  // Strokes counted as swings to one side, until both tasks are done.
  int swings = 0, playFrames = 0, plays = 0;
  bool out = false, playing = false;
  float widest = 0.0f;
  // The 10 second limit ends the loop even if the station never finishes, and the task count
  // checked after it then fails.
  for (int i = 0; i < static_cast<int>(10.0f / kFrame) && sawmill->CountTasks() > 0; ++i) {
    Frame();
    // Undoing the rest pose first leaves only the swing itself. Its sign is kept, unlike in
    // AngleBetween, so that swings to one side can be counted.
    const float angle = glm::degrees(glm::eulerAngles(glm::inverse(rest) * body.LocalRotation()).y);
    widest = std::max(widest, std::abs(angle));
    // A swing counts when the angle passes 2 degrees, and the next can count only after it has
    // dropped below 0.5. Angles of 1, 3, 1.5, 3 and 0.2 make one swing, not two. The count must
    // come before `out` is updated, or no swing would be seen as new.
    if (!out && angle > 2.0f) ++swings;
    out = angle > 2.0f ? true : angle < 0.5f ? false : out;
    const float phase = motion->Phase();
    // A phase from 0 up to 1 means the clip is playing. A play is counted on its first such frame,
    // so two in a row count as two only if a frame outside that range lies between them. Frames
    // are added up for the first play only, to measure its length.
    if (phase >= 0.0f && phase < 1.0f) {
      plays += !playing;
      playFrames += plays == 1;
    }
    playing = phase >= 0.0f && phase < 1.0f;
  }
  EXPECT_EQ(sawmill->CountTasks(), 0);
  EXPECT_EQ(plays, 2) << "one play of the clip for each task";
  // A play starts and ends on whole frames, so its measured length may differ from the level's
  // time by up to 0.05 seconds.
  EXPECT_NEAR(playFrames * kFrame, time, 2.5f * kFrame) << "a play lasts the level's time";
  EXPECT_EQ(swings, 2 * strokes) << "with the level's strokes in each";
  EXPECT_GT(widest, 4.0f) << "a swing a player sees";
  EXPECT_EQ(animator.TriggerCount(Constants::Animation::PROCESSING), 2);
  EXPECT_LT(AngleBetween(body.LocalRotation(), rest), 1e-4f) << "done, the saw rests again";
  EXPECT_EQ(motion->Phase(), -1.0f);
}

TEST_F(Feel, TheViewTurnsToTheMachineOrNpcTheCharacterWalksUpToAndBackWhenItLeaves) {
  // `target` must be called after `load`, because it searches the scene that `load` has just
  // built.
  struct Case {
    const char* what;
    std::function<void()> load;
    std::function<engine::SceneObject*()> target;
  };
  const Case cases[] = {
      {"a forge beside the first level's start",
       [&] {
         Load("first.json", {{"craftMachines", nlohmann::json::parse(R"([{"name": "Forge", "kind": "weapon", "tile": 35,
             "levels": [{"time": 2, "input": [{"resource": "Wood", "amount": 3}],
                         "output": [{"weapon": "Axe", "level": 2}]}]}])")}});
       },
       [&]() -> engine::SceneObject* {
         auto* forge = scene->FindFirst<WeaponCraftStation>();
         return forge ? &forge->Object() : nullptr;
       }},
      {"a trader beside the first level's start",
       [&] {
         Load("first.json", {{"npcs", nlohmann::json::parse(R"([{"name": "Trader", "kind": "trader", "tile": 35,
             "conditions": [{"resource": "Stone", "amount": 2}], "payout": {"resource": "Plank", "amount": 1}}])")}});
       },
       [&]() -> engine::SceneObject* {
         auto* npc = scene->FindFirst<ANpc>();
         return npc ? &npc->Object() : nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases run inside one test, so the preparation of SetUp is repeated for each. A new
    // store keeps anything saved in the first case from being restored in the second. The old one
    // can be replaced here because its scene was already destroyed at the end of the previous
    // round.
    store = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store.get());
    Hexsphere::planetInstances.clear();
    c.load();
    engine::SceneObject* target = c.target();
    ASSERT_NE(target, nullptr);
    auto* controller = target->GetComponent<VirtualCameraController>();
    ASSERT_NE(controller, nullptr) << "it has a view of its own";
    engine::VirtualCamera* its = controller->VirtualCamera();
    EXPECT_EQ(Live(), OwnView());

    auto* orbit = hero->GetComponent<CameraOrbit>();
    orbit->steerWithView = false;  // the stick below is meant in the character's frame
    ASSERT_TRUE(SteerUntil([&] { return target->GetTransform().Position(); }, [&] { return Live() == its; }, 20.0))
        << "the view never turned";
    EXPECT_EQ(its->lookAt.Get(), target);
    EXPECT_EQ(its->follow.Get(), &hero->Object());
    Run(2.0);  // the blend is over: the camera looks past the character at the target
    const engine::Transform& eye = engine::Camera::Main()->GetTransform();
    // The camera aims at a point raised along the target's own up direction, as up differs from
    // place to place on a planet.
    const glm::vec3 aim = target->GetTransform().Position() + target->GetTransform().Up() * its->lookAtHeight;
    // A dot above 0.999 means the camera points within about 2.6 degrees of that point.
    EXPECT_GT(glm::dot(eye.Forward(), glm::normalize(aim - eye.Position())), 0.999f);
    const glm::vec3 me = hero->GetTransform().Position();
    EXPECT_LT(glm::distance(eye.Position(), me), 9.0f) << "nearer than the own view";
    EXPECT_LT(glm::distance(eye.Position(), me), glm::distance(eye.Position(), aim)) << "from behind the character";

    // The stick keeps its sense in the turned view: up walks toward what is looked at.
    orbit->steerWithView = true;
    // The axes are set directly, not through Toward, because the test is about what a plain push
    // up means once the view has turned.
    scene->FindFirst<engine::Joystick>()->SetAxes(0.0f, 1.0f);
    Run(0.25);
    stick->Release();
    const glm::vec3 walked = hero->GetTransform().Position() - me;
    const glm::vec3 toward = target->GetTransform().Position() - me;
    // Without a real step the direction normalized below would be meaningless.
    ASSERT_GT(glm::length(walked), 0.05f);
    // 0.7 allows about 45 degrees to either side of the target.
    EXPECT_GT(glm::dot(glm::normalize(walked), glm::normalize(toward)), 0.7f);
    orbit->steerWithView = false;

    WalkAwayFrom(target->GetTransform().Position(), 3.0);
    EXPECT_EQ(Live(), OwnView()) << "walking away gives the view back";
    // Must happen before the next round replaces the settings store this scene was built on.
    scene.reset();
  }
}

// Runs the real program once for each broken level and compares its exit status and its complete
// error output.
TEST(FeelProgram, BadFeelValuesAreRefusedWithThePlaceNamed) {
  const nlohmann::json first = nlohmann::json::parse(ReadFile(LevelPath("first.json")));
  // Gives the text of the first level with one section replaced, so the value under test is the
  // only thing meant to be refused. `first` is copied and stays unchanged between cases.
  const auto with = [&](const char* section, const char* text) {
    nlohmann::json level = first;
    level[section] = nlohmann::json::parse(text);
    return level.dump();
  };
  // This text and the trader's stop after a comma, with the object and array still open. Each case
  // appends its last member and the closing brackets.
  const std::string machine = R"([{"name": "Saw", "kind": "resource", "tile": 35, "time": 1,
      "input": [{"resource": "Wood", "amount": 1}], "output": [{"resource": "Plank", "amount": 1}], )";
  const std::string trader = R"([{"name": "T", "kind": "trader", "tile": 35,
      "conditions": [{"resource": "Wood", "amount": 1}], "payout": {"resource": "Plank", "amount": 1}, )";
  // `refusal` is the message after the file path, beginning with the place in the level. Several
  // values lie just past a limit, such as 65 particles where 64 are allowed and 0 strokes where 1
  // is the least.
  const struct {
    std::string level;
    std::string refusal;
  } cases[] = {
      {with("sources", R"([{"tile": 12, "resource": "Wood", "haptic": {"amplitude": 2}}])"),
       "sources[0].haptic.amplitude: expected a number from 0.0 to 1.0, found 2"},
      {with("sources", R"([{"tile": 12, "resource": "Wood", "haptic": {"duration": -0.1}}])"),
       "sources[0].haptic.duration: expected a number from 0.0 to 1.0, found -0.1"},
      {with("sources", R"([{"tile": 12, "resource": "Wood", "haptic": {"frequency": 1}}])"),
       "sources[0].haptic.frequency: unknown member"},
      {with("sources", R"([{"tile": 12, "resource": "Wood", "hitEffect": {"particles": 65}}])"),
       "sources[0].hitEffect.particles: expected a whole number from 0 to 64, found 65"},
      {with("sources", R"([{"tile": 12, "resource": "Wood", "hitEffect": {"color": "brown"}}])"),
       "sources[0].hitEffect.color: expected a colour such as \"#3a7d44\", found \"brown\""},
      {with("sources", R"([{"tile": 12, "resource": "Wood", "hitEffect": {"shake": 90}}])"),
       "sources[0].hitEffect.shake: expected a number from 0.0 to 45.0, found 90"},
      {with("enemies", R"([{"tile": 35, "weaponLevel": 1, "hitEffect": {"shake": 2}}])"),
       "enemies[0].hitEffect.shake: unknown member"},
      {with("craftMachines", (machine + R"("animation": {"motion": "spin"}}])").c_str()),
       "craftMachines[0].animation.motion: 'spin' is not one of press, saw, hammer, none"},
      {with("craftMachines", (machine + R"("animation": {"strokes": 0}}])").c_str()),
       "craftMachines[0].animation.strokes: expected a whole number from 1 to 20, found 0"},
      {with("craftMachines", (machine + R"("camera": {"pitch": 90}}])").c_str()),
       "craftMachines[0].camera.pitch: expected a number from 10.0 to 85.0, found 90"},
      {with("npcs", (trader + R"("camera": "yes"}])").c_str()),
       "npcs[0].camera: expected true, false or an object, found \"yes\""},
      {with("npcs", (trader + R"("camera": {"blendTime": 6}}])").c_str()),
       "npcs[0].camera.blendTime: expected a number from 0.0 to 5.0, found 6"},
  };
  TempDir dir;
  const std::string path = dir.File("level.json");
  for (const auto& c : cases) {
    // The same file is overwritten for each case, so the path in the expected message stays the
    // same.
    WriteFile(path, c.level);
    const ProgramResult r = RunHexplanet({"--headless", "--level", path, "--seconds", "1", "--data-dir", dir.Path()});
    EXPECT_EQ(r.status, 1) << c.refusal;
    // The whole error output is compared, so a second message or a stray log line would fail the
    // case too.
    EXPECT_EQ(r.err, "hexplanet: " + path + ": " + c.refusal + "\n");
  }
}

}  // namespace
