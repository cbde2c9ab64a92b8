/*
 * Drives the camera parts in small scenes built in code and compares the transforms, targets and
 * priorities they leave behind. Virtual cameras are switched by priority: a controller's Init
 * raises its own camera and lowers the others, and the brain on the real camera follows when a
 * frame runs. Other parts move or turn a transform, either on a direct call or when scene.Frame
 * runs with a chosen frame time. The input axes are static state that outlives a scene, so the
 * fixture using them resets them before and after its tests.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "core/Constants.h"
#include "engine/controls/InputAxes.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "player/CameraController.h"
#include "player/FindPlayer.h"
#include "player/FollowTargetCamera.h"
#include "player/LazyCamera.h"
#include "player/RotateToCamera.h"
#include "player/VirtualCameraController.h"

using engine::Scene;
using engine::SceneObject;
using engine::VirtualCamera;

namespace {

// Counts only cameras at a priority of exactly 10, the value Init gives the camera it switches to;
// each comparison adds 0 or 1 to the sum.
int Live(Scene& scene) {
  int live = 0;
  for (VirtualCamera* v : scene.FindAll<VirtualCamera>()) live += v->Priority() == 10;
  return live;
}

}  // namespace

TEST(VirtualCameraController, EachControllerOwnsAHiddenCopyAndInitMakesItTheOnlyLiveOne) {
  Scene scene;
  SceneObject* player = scene.CreateObject("player");
  SceneObject* npc = scene.CreateObject("npc");
  SceneObject* rigOther = scene.CreateObject("free camera");
  // This camera belongs to no controller and starts at 10, so the count of 1 below holds only if
  // Init also lowers cameras it does not own.
  rigOther->AddComponent<VirtualCamera>()->SetPriority(10);
  auto* own = player->AddComponent<VirtualCameraController>();
  auto* npcs = npc->AddComponent<VirtualCameraController>();
  ASSERT_NE(own->VirtualCamera(), nullptr);
  EXPECT_FALSE(own->VirtualCamera()->Object().ActiveSelf());
  EXPECT_EQ(own->VirtualCamera()->Object().Parent(), nullptr);

  own->Init(player, player);
  EXPECT_EQ(own->VirtualCamera()->Priority(), 10);
  EXPECT_EQ(Live(scene), 1);
  // The second Init takes the view over: the camera raised before drops back to 0. The first
  // argument becomes what the camera looks at, the second what it follows.
  npcs->Init(npc, player);
  EXPECT_EQ(Live(scene), 1);
  EXPECT_EQ(npcs->VirtualCamera()->Priority(), 10);
  EXPECT_EQ(own->VirtualCamera()->Priority(), 0);
  EXPECT_EQ(npcs->VirtualCamera()->lookAt.Get(), npc);
  EXPECT_EQ(npcs->VirtualCamera()->follow.Get(), player);

  // The real camera's brain follows the switch.
  SceneObject* cam = scene.CreateObject("main");
  cam->AddComponent<engine::Camera>();
  auto* brain = cam->AddComponent<engine::CameraBrain>();
  scene.Frame(0.02f);
  EXPECT_EQ(brain->Live(), npcs->VirtualCamera());
}

TEST(VirtualCameraController, CopiesTheAuthoredTemplate) {
  Scene scene;
  auto tmpl = std::make_shared<engine::Template>("vcam", [](SceneObject& root) {
    root.AddComponent<VirtualCamera>()->followOffset = {0, 3, -4};
  });
  VirtualCameraController* controller = nullptr;
  // Inside Build the template is assigned after AddComponent and still reaches the controller's
  // copy. It has to be set before the lambda returns, as a controller added outside Build already
  // has its camera when AddComponent returns.
  scene.Build([&] {
    controller = scene.CreateObject("station")->AddComponent<VirtualCameraController>();
    controller->camera = tmpl;
  });
  ASSERT_NE(controller->VirtualCamera(), nullptr);
  EXPECT_EQ(controller->VirtualCamera()->followOffset, glm::vec3(0, 3, -4));
}

TEST(LazyCamera, ClosesATenthOfTheGapPerShiftAndAllOfItWhenNotLazy) {
  Scene scene;
  SceneObject* rig = scene.CreateObject("rig");
  rig->GetTransform().SetPosition({1, 2, 3});
  auto* lazy = rig->AddComponent<LazyCamera>();
  scene.Frame(0.02f);
  EXPECT_EQ(lazy->initPosition, glm::vec3(1, 2, 3));

  // A shift is an offset from initPosition, not from the current place. The goal is x = 1 + 10 =
  // 11, and one call covers a tenth of the gap, from 1 to 2.
  lazy->AddShift({10, 0, 0});
  EXPECT_NEAR(rig->GetTransform().Position().x, 2.0f, 1e-5f);
  // Repeating the same shift does not add up: the goal stays at 11 and the gap of 9 shrinks by a
  // factor of 0.9 per call, to about 6e-9 after 200 calls.
  for (int i = 0; i < 200; ++i) lazy->AddShift({10, 0, 0});
  EXPECT_NEAR(rig->GetTransform().Position().x, 11.0f, 1e-4f);
  for (int i = 0; i < 200; ++i) lazy->AddShift(glm::vec3(0.0f));
  EXPECT_NEAR(glm::distance(rig->GetTransform().Position(), glm::vec3(1, 2, 3)), 0.0f, 1e-4f);

  // At 0.5 a single call covers the whole gap, so z goes from 3 straight to 3 - 4 = -1; a tenth of
  // the gap would have stopped it at 2.6.
  lazy->laziness = 0.5f;
  lazy->AddShift({0, 0, -4});
  EXPECT_NEAR(glm::distance(rig->GetTransform().Position(), glm::vec3(1, 2, -1)), 0.0f, 1e-5f);
}

TEST(FindPlayer, PointsItsVirtualCameraAtThePlayerOnTheFirstFrame) {
  Scene scene;
  SceneObject* player = scene.CreateObject("hero");
  // The tag is what marks this object as the player: it is named "hero" and has no Player
  // component.
  player->SetTag(Constants::Tags::PLAYER);
  SceneObject* rig = scene.CreateObject("rig");
  auto* vc = rig->AddComponent<VirtualCamera>();
  auto* find = rig->AddComponent<FindPlayer>();
  scene.Frame(0.02f);
  EXPECT_TRUE(find->isFounded);
  EXPECT_EQ(vc->lookAt.Get(), player);
  EXPECT_EQ(vc->follow.Get(), player);
}

TEST(FollowTargetCamera, LooksAtThePlayerFromLastFramesPlaceThenMovesToTheTarget) {
  Scene scene;
  SceneObject* player = scene.CreateObject("player");
  player->GetTransform().SetPosition({0, 0, 10});
  SceneObject* point = scene.CreateObject("point");
  point->GetTransform().SetPosition({5, 0, 0});
  SceneObject* cam = scene.CreateObject("cam");
  auto* follow = cam->AddComponent<FollowTargetCamera>();
  follow->player = player;
  follow->target = point;
  // The order within the frame shows in the result. Moving to (5, 0, 0) before turning would leave
  // the camera facing along (-5, 0, 10) instead of +z.
  scene.Frame(0.02f);
  EXPECT_EQ(cam->GetTransform().Position(), glm::vec3(5, 0, 0));
  // The turn was taken from the origin, straight toward +z.
  EXPECT_NEAR(glm::distance(cam->GetTransform().Forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
}

TEST(RotateToCamera, FacesTheSameWayAsTheMainCamera) {
  Scene scene;
  SceneObject* cam = scene.CreateObject("main");
  cam->AddComponent<engine::Camera>();
  cam->GetTransform().SetRotation(engine::math::Euler({20, 130, 0}));
  SceneObject* bar = scene.CreateObject("bar");
  // The bar takes over the camera's rotation instead of turning toward its position; both stand at
  // the same point here, so there is no direction between them to turn to.
  bar->AddComponent<RotateToCamera>();
  scene.Frame(0.02f);
  EXPECT_TRUE(engine::math::SameRotation(bar->GetTransform().Rotation(), cam->GetTransform().Rotation()));
}

// The camera starts at (0, 0, -10) with its target at the origin, so it orbits on a sphere of
// radius 10, and the tests check that this distance is kept.
class CameraControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::InputAxes::Reset();
    SceneObject* main = scene.CreateObject("main");
    camera = main->AddComponent<engine::Camera>();
    camera->orthographicSize = 3.0f;
    target = scene.CreateObject("target");
    target->GetTransform().SetPosition({0, 0, 0});
    main->GetTransform().SetPosition({0, 0, -10});
    controller = main->AddComponent<CameraController>();
    controller->target = target;
    // The target is assigned before this first frame; the tests count their own frames from here.
    scene.Frame(0.1f);
  }
  void TearDown() override { engine::InputAxes::Reset(); }
  engine::Transform& Cam() { return camera->GetTransform(); }

  Scene scene;
  engine::Camera* camera = nullptr;
  SceneObject* target = nullptr;
  CameraController* controller = nullptr;
};

TEST_F(CameraControllerTest, SettingTheCurrentTargetStartsNoTurn) {
  controller->setTarget(target);
  EXPECT_FALSE(controller->changingTarget);
}

TEST_F(CameraControllerTest, TurnToANewTargetEndsWhenTheProgressReachesOne) {
  SceneObject* other = scene.CreateObject("other");
  other->GetTransform().SetPosition({10, 0, -10});
  controller->setTarget(other);
  ASSERT_TRUE(controller->changingTarget);
  // Progress grows by speed times frame time, 2 * 0.1 = 0.2 a frame, so four frames reach 0.8 and
  // the fifth reaches 1 and ends the turn. The new target is level with the camera along +x, which
  // gives the final direction (1, 0, 0).
  controller->transitionSpeed = 2.0f;
  const float fov = camera->fieldOfView;
  for (int i = 0; i < 4; ++i) scene.Frame(0.1f);
  EXPECT_TRUE(controller->changingTarget);
  EXPECT_LT(camera->fieldOfView, fov);  // zooms in toward a target off the centre
  EXPECT_GE(camera->orthographicSize, 1.5f);
  scene.Frame(0.1f);
  EXPECT_FALSE(controller->changingTarget);
  EXPECT_EQ(controller->prevTarget.Get(), other);
  EXPECT_NEAR(glm::distance(Cam().Forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-4f);
}

TEST_F(CameraControllerTest, SwingOfFiftyDegreesTakesTwoSecondsAtSpeedOne) {
  const glm::vec3 start = Cam().Position();
  // Turning the start about the target, which is at the origin, keeps the goal on the same sphere
  // of radius 10. At 25 degrees a second each frame covers 2.5, so 19 frames leave 2.5 degrees to
  // go and the twentieth closes them.
  const glm::vec3 goal = engine::math::AngleAxis(50.0f, {0, 1, 0}) * start;
  controller->moveToPointOnSphere(goal);
  for (int i = 0; i < 19; ++i) scene.Frame(0.1f);
  EXPECT_TRUE(controller->movingToPoint);
  scene.Frame(0.1f);
  EXPECT_NEAR(controller->targetAngle, 0.0f, 1e-3f);  // two seconds; float sums may leave a hair
  if (controller->movingToPoint) scene.Frame(0.1f);
  EXPECT_FALSE(controller->movingToPoint);
  EXPECT_NEAR(glm::distance(Cam().Position(), goal), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(Cam().Position()), 10.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(Cam().Forward(), -glm::normalize(goal)), 0.0f, 1e-4f);
}

TEST_F(CameraControllerTest, FreeControlZoomsAndOrbitsByFixedStepsPerFrame) {
  // An axis keeps its value until it is set again, so one call feeds all five frames. Each takes
  // 2.5 degrees off the field of view, 12.5 in total.
  engine::InputAxes::SetAxis("Mouse ScrollWheel", 1.0f);
  for (int i = 0; i < 5; ++i) scene.Frame(0.1f);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 1.5f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f - 12.5f);
  // Steps outward are larger than steps inward: one frame gives back 5 degrees, from 47.5 to 52.5,
  // and a whole unit of orthographic size.
  engine::InputAxes::SetAxis("Mouse ScrollWheel", -1.0f);
  scene.Frame(0.1f);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 2.5f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 52.5f);
  engine::InputAxes::SetAxis("Mouse ScrollWheel", 0.0f);

  engine::InputAxes::SetAxis("Horizontal", 1.0f);
  controller->rotateSpeed = 10.0f;
  // Nine frames of 10 degrees make 90. They last 5 * 0.01 + 4 * 0.5 = 2.05 s together, so a turn
  // scaled by time would end near 20 degrees.
  for (int i = 0; i < 9; ++i) scene.Frame(i % 2 ? 0.5f : 0.01f);  // frame time does not matter
  engine::InputAxes::SetAxis("Horizontal", 0.0f);
  EXPECT_NEAR(engine::math::Angle(Cam().Position(), glm::vec3(0, 0, -10)), 90.0f, 1e-3f);
  EXPECT_NEAR(glm::length(Cam().Position()), 10.0f, 1e-4f);
  // Still looking at the target it orbits.
  EXPECT_NEAR(glm::distance(Cam().Forward(), -glm::normalize(Cam().Position())), 0.0f, 1e-4f);

  // With the axis inverted, the same positive input undoes the 90 degrees in nine more frames and
  // brings the camera back to its start.
  controller->invertHoriz = true;
  engine::InputAxes::SetAxis("Horizontal", 1.0f);
  for (int i = 0; i < 9; ++i) scene.Frame(0.1f);
  EXPECT_NEAR(glm::distance(Cam().Position(), glm::vec3(0, 0, -10)), 0.0f, 1e-3f);
}
