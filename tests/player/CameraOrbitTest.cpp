// The character's view on the demo level, headless: orbit and zoom through the view's axes within
// their limits, steering that follows the view, and the fading of what hides the character.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/LevelLoader.h"
#include "engine/assets/Assets.h"
#include "engine/controls/CameraAxes.h"
#include "engine/controls/InputAxes.h"
#include "engine/controls/Joystick.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/Camera.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/Primitives.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/CameraOrbit.h"
#include "player/OccluderFader.h"
#include "player/Player.h"
#include "player/VirtualCameraController.h"

namespace {

class DemoView : public ::testing::Test {
 protected:
  void SetUp() override {
    Hexsphere::planetInstances.clear();
    store = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store.get());
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::InputAxes::Reset();
    engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
    const LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
    scene = std::make_unique<engine::Scene>(level.sceneName);
    BuildLevel(*scene, level);
    Frames(1);
    player = scene->FindFirst<Player>();
    ASSERT_NE(player, nullptr);
    orbit = player->GetComponent<CameraOrbit>();
    ASSERT_NE(orbit, nullptr);
    fader = scene->FindFirst<OccluderFader>();
    ASSERT_NE(fader, nullptr);
    stick = scene->FindFirst<engine::Joystick>();
    ASSERT_NE(stick, nullptr);
  }
  void TearDown() override {
    engine::InputAxes::Reset();
    scene.reset();
    engine::SetPrefs(nullptr);
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);  // later tests in this process read info lines
  }

  void Frames(int n, glm::vec2 held = glm::vec2(0.0f)) {
    for (int i = 0; i < n; ++i) {
      if (stick) stick->SetAxes(held.x, held.y);
      if (engine::Camera* view = engine::Camera::Main()) view->MarkDrawn();  // as a display would
      scene->Frame(1.0f / 60.0f);
    }
  }
  glm::vec3 CameraPosition() const { return engine::Camera::Main()->GetTransform().Position(); }
  glm::vec3 Character() const { return player->GetTransform().Position(); }

  std::unique_ptr<engine::SettingsStore> store;
  std::unique_ptr<engine::Scene> scene;
  Player* player = nullptr;
  CameraOrbit* orbit = nullptr;
  OccluderFader* fader = nullptr;
  engine::Joystick* stick = nullptr;
};

TEST_F(DemoView, HeldKeysDragsAndTheWheelMoveTheCameraWithinTheLimits) {
  namespace axes = engine::camera_axes;
  const float startYaw = orbit->yaw;
  axes::Publish(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);  // E held for a second
  Frames(60);
  EXPECT_NEAR(std::remainder(orbit->yaw - startYaw, 360.0f), orbit->yawSpeed, 1.0f);

  axes::Publish(0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);  // stick up and "+" held for long
  Frames(600);
  EXPECT_FLOAT_EQ(orbit->pitch, orbit->maxPitch);
  EXPECT_FLOAT_EQ(orbit->distance, orbit->minDistance);
  axes::Publish(0.0f, 0.0f, 0.0f, 0.0f, 5000.0f, -40.0f);  // a long drag down, the wheel spun away
  Frames(30);
  EXPECT_FLOAT_EQ(orbit->pitch, orbit->minPitch);
  EXPECT_FLOAT_EQ(orbit->distance, orbit->maxDistance);
  axes::Publish(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  Frames(60);  // the rig's blend is over

  // The real camera sits where the orbit says, around the character and above the planet.
  const glm::vec3 fromCharacter = CameraPosition() - Character();
  EXPECT_NEAR(glm::length(fromCharacter), orbit->maxDistance, 0.05f);
  const float elevation = glm::degrees(std::asin(glm::dot(glm::normalize(fromCharacter), player->GetTransform().Up())));
  EXPECT_NEAR(elevation, orbit->minPitch, 0.5f);
  const glm::vec3 centre = Hexsphere::planetInstances.front()->GetTransform().Position();
  EXPECT_GT(glm::length(CameraPosition() - centre), glm::length(Character() - centre));
}

TEST(CameraOrbit, LimitsHoldAndBadFactorsChangeNothing) {
  engine::Scene scene;
  auto* orbit = scene.CreateObject("character")->AddComponent<CameraOrbit>();
  struct Case {
    float yaw, pitch, zoom;
    float wantYaw, wantPitch, wantDistance;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {30.0f, 10.0f, 0.5f, 30.0f, 60.0f, 5.5f},
      {340.0f, 100.0f, 0.1f, 10.0f, 80.0f, 5.0f},     // past a full turn wraps; pitch and distance stop
      {-20.0f, -200.0f, 100.0f, -10.0f, 25.0f, 18.0f},
      {0.0f, 0.0f, 0.0f, -10.0f, 25.0f, 18.0f},       // a zero, negative or endless factor is ignored
      {0.0f, 0.0f, -2.0f, -10.0f, 25.0f, 18.0f},
      {0.0f, 0.0f, nan, -10.0f, 25.0f, 18.0f},
      {0.0f, 0.0f, inf, -10.0f, 25.0f, 18.0f},
      {nan, nan, 1.0f, 0.0f, 25.0f, 18.0f},           // a broken reading does not poison the view
  };
  for (const Case& c : cases) {
    orbit->Orbit(c.yaw, c.pitch);
    orbit->Zoom(c.zoom);
    EXPECT_NEAR(orbit->yaw, c.wantYaw, 1e-3f) << c.yaw;
    EXPECT_NEAR(orbit->pitch, c.wantPitch, 1e-3f) << c.pitch;
    EXPECT_NEAR(orbit->distance, c.wantDistance, 1e-3f) << c.zoom;
    EXPECT_NEAR(glm::length(orbit->Offset()), orbit->distance, 1e-3f);
  }
}

TEST_F(DemoView, PushingUpWalksAwayFromTheCameraWhereverItOrbits) {
  for (float turn : {90.0f, 90.0f, 135.0f}) {
    orbit->Orbit(turn, 0.0f);
    Frames(60);  // the camera settles
    const glm::vec3 before = Character();
    const glm::vec3 up = player->GetTransform().Up();
    glm::vec3 away = before - CameraPosition();
    away = glm::normalize(away - up * glm::dot(away, up));
    Frames(20, {0.0f, 1.0f});
    glm::vec3 walked = Character() - before;
    walked -= up * glm::dot(walked, up);
    ASSERT_GT(glm::length(walked), 0.05f) << "yaw " << orbit->yaw;
    EXPECT_GT(glm::dot(glm::normalize(walked), away), 0.9f) << "yaw " << orbit->yaw;
    Frames(20, {0.0f, -1.0f});  // back to where it was
  }
}

TEST_F(DemoView, AnotherVirtualCameraStillTakesTheViewWhileTheOrbitIsSteered) {
  engine::SceneObject* npc = scene->CreateObject("npc");
  npc->GetTransform().SetPosition(Character() + glm::vec3(3.0f, 0.0f, 0.0f));
  auto* npcCamera = npc->AddComponent<VirtualCameraController>();
  Frames(1);
  npcCamera->Init(npc, &player->Object());
  engine::camera_axes::Publish(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  Frames(60);
  auto* brain = engine::Camera::Main()->GetComponent<engine::CameraBrain>();
  EXPECT_EQ(brain->Live(), npcCamera->VirtualCamera());
  player->GetComponent<VirtualCameraController>()->Init(&player->Object(), &player->Object());
  Frames(60);
  EXPECT_EQ(brain->Live(), player->GetComponent<VirtualCameraController>()->VirtualCamera());
  EXPECT_NEAR(glm::length(CameraPosition() - Character()), orbit->distance, 0.05f);
}

TEST_F(DemoView, NothingFadesWhileNothingDraws) {
  for (int i = 0; i < 60 * 3; ++i) {
    stick->SetAxes(0.0f, -1.0f);
    scene->Frame(1.0f / 60.0f);
  }
  EXPECT_TRUE(fader->Faded().empty());
}

TEST_F(DemoView, WallsBetweenTheCameraAndTheCharacterFadeAndComeBack) {
  Frames(60 * 3, {0.0f, -1.0f});  // towards the camera, up against the rim's walls
  const auto faded = fader->Faded();
  ASSERT_FALSE(faded.empty()) << "the rim stands between the camera and the character";
  int full = 0;
  for (engine::MeshRenderer* r : faded) {
    EXPECT_LT(r->Fade(), 1.0f);
    full += r->Fade() == fader->fadedAlpha;
    EXPECT_FALSE(r->GetTransform().IsChildOf(player->GetTransform())) << "the character never fades";
  }
  EXPECT_GT(full, 0) << "what stays in the way fades all the way";
  // Nothing left unfaded crosses a sight line to the character.
  const glm::vec3 eye = CameraPosition();
  for (engine::MeshRenderer* r : scene->FindAll<engine::MeshRenderer>()) {
    if (r->GetTransform().IsChildOf(player->GetTransform()) || r->Fade() < 1.0f) continue;
    const glm::vec3 target = Character();
    const glm::vec3 end = eye + (target - eye) * (1.0f - fader->clearance / glm::length(target - eye));
    EXPECT_FALSE(OccluderFader::SegmentHits(*r, eye, end)) << r->Object().Name();
  }

  Frames(60 * 2, {0.0f, 1.0f});  // back into the open
  Frames(30);
  // The rim's walls are back; what still fades there (a machine beside the way) is in the way.
  const glm::vec3 back = CameraPosition();
  const engine::Transform& body = player->GetTransform();
  std::vector<glm::vec3> points;  // where the fader looks: up the body, and the ground towards the camera
  for (float h : fader->targetHeights) points.push_back(body.Position() + body.Up() * h);
  const glm::vec3 flat = (back - body.Position()) - body.Up() * glm::dot(back - body.Position(), body.Up());
  const glm::vec3 towards = glm::normalize(flat), side = glm::cross(body.Up(), towards);
  for (float degrees : {-fader->groundSpread, 0.0f, fader->groundSpread}) {
    const float a = glm::radians(degrees);
    points.push_back(points.front() + (towards * std::cos(a) + side * std::sin(a)) * fader->groundRadius);
  }
  for (engine::MeshRenderer* r : fader->Faded()) {
    EXPECT_EQ(r->GetComponent<Tile>(), nullptr) << r->Object().Name();
    bool inTheWay = false;
    for (const glm::vec3& p : points) inTheWay = inTheWay || OccluderFader::SegmentHits(*r, back, p);
    EXPECT_TRUE(inTheWay) << r->Object().Name() << " fades but hides nothing";
  }
  for (engine::MeshRenderer* r : faded)
    if (r->GetComponent<Tile>()) {
      EXPECT_FLOAT_EQ(r->Fade(), 1.0f) << r->Object().Name();
    }
}

TEST(OccluderFader, SightLinesHitTheTrianglesOfTurnedAndScaledMeshes) {
  engine::Scene scene;
  engine::SceneObject* root = scene.CreateObject("wall");
  // A slab 4 wide, 2 high and 0.5 deep at z = 5, turned 90 degrees about y: it now runs along z.
  engine::SceneObject* slab = engine::Primitives::AddPart(
      *root, "slab", engine::Primitives::Box(), engine::Color::White(), {0.0f, 0.0f, 5.0f}, {4.0f, 2.0f, 0.5f},
      glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
  const auto& r = *slab->GetComponent<engine::MeshRenderer>();
  struct Case {
    glm::vec3 a, b;
    bool hits;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 10}, true},     // straight through
      {{0, 0, 10}, {0, 0, 0}, true},     // from the far side
      {{0, 0, 0}, {0, 0, 2.9f}, false},  // stops short: once turned it spans 3..7 along z
      {{0, 0, 0}, {0, 0, 3.1f}, true},
      {{1, 0, 0}, {1, 0, 10}, false},    // beside it: only 0.5 wide along x once turned
      {{0, 1.5f, 0}, {0, 1.5f, 10}, false},  // over it
      {{0, 0, 5}, {0, 0, 5.1f}, false},  // inside, crossing no face
  };
  for (const Case& c : cases)
    EXPECT_EQ(OccluderFader::SegmentHits(r, c.a, c.b), c.hits) << c.a.x << "," << c.a.y << "," << c.a.z << " to "
                                                               << c.b.x << "," << c.b.y << "," << c.b.z;
}

}  // namespace
