/*
 * Drives a scene frame by frame to check which virtual camera a CameraBrain takes as live and how
 * the real camera's transform follows it. The choice is made during Scene::Frame, so each change
 * of priority, activity or lifetime is followed by a frame before it is checked. A last test
 * projects points through a Camera without running a frame.
 */
#include "engine/visual/Camera.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"

using namespace engine;

TEST(CameraBrain, HighestPriorityWinsAndTheSwitchBlends) {
  Scene scene;
  SceneObject* cam = scene.CreateObject("camera");
  cam->AddComponent<Camera>();
  auto* brain = cam->AddComponent<CameraBrain>();
  auto* low = scene.CreateObject("low")->AddComponent<VirtualCamera>();
  low->GetTransform().SetPosition({0, 0, -10});
  low->SetPriority(5);
  auto* high = scene.CreateObject("high")->AddComponent<VirtualCamera>();
  high->GetTransform().SetPosition({10, 0, 0});
  high->SetPriority(20);
  high->blendTime = 1.0f;
  scene.Frame(0.1f);
  EXPECT_EQ(brain->Live(), high);
  EXPECT_EQ(cam->GetTransform().Position(), glm::vec3(10, 0, 0));  // the first pick is a cut

  // The newly chosen camera's blendTime is set before the frame that switches to it. Half a second
  // into a one-second blend the camera must be clear of both ends; the next 0.6 s brings the total
  // to 1.1 s, past the end, so the position must match exactly.
  low->SetPriority(30);
  low->blendTime = 1.0f;
  scene.Frame(0.5f);
  EXPECT_EQ(brain->Live(), low);
  glm::vec3 mid = cam->GetTransform().Position();
  EXPECT_GT(glm::distance(mid, glm::vec3(0, 0, -10)), 1.0f);
  EXPECT_GT(glm::distance(mid, glm::vec3(10, 0, 0)), 1.0f);
  scene.Frame(0.6f);
  EXPECT_EQ(cam->GetTransform().Position(), glm::vec3(0, 0, -10));
}

TEST(CameraBrain, FollowsVirtualCamerasAsTheyComeAndGo) {
  Scene scene;
  SceneObject* cam = scene.CreateObject("camera");
  cam->AddComponent<Camera>();
  auto* brain = cam->AddComponent<CameraBrain>();
  auto* low = scene.CreateObject("low")->AddComponent<VirtualCamera>();
  low->SetPriority(5);
  SceneObject* highObject = scene.CreateObject("high");
  auto* high = highObject->AddComponent<VirtualCamera>();
  high->SetPriority(20);
  scene.Frame(0.1f);
  EXPECT_EQ(brain->Live(), high);
  // Deactivating the object and, further down, disabling only the component must both take the
  // camera out of the contest.
  highObject->SetActive(false);
  scene.Frame(0.1f);
  EXPECT_EQ(brain->Live(), low);
  highObject->SetActive(true);
  scene.Frame(0.1f);
  EXPECT_EQ(brain->Live(), high);
  high->SetEnabled(false);
  scene.Frame(0.1f);
  EXPECT_EQ(brain->Live(), low);
  scene.Destroy(low->Object().GetScene().Find("low"));
  auto* late = scene.CreateObject("late")->AddComponent<VirtualCamera>();
  late->SetPriority(1);
  scene.Frame(0.1f);
  // With high disabled, low at priority 5 would still beat late at 1, so late can win only if low
  // dropped out as soon as its destruction was asked for.
  EXPECT_EQ(brain->Live(), late) << "a camera being destroyed no longer competes";
  scene.Frame(0.1f);
  EXPECT_EQ(brain->Live(), late);
}

TEST(Camera, ProjectsAPointAheadToTheScreenCentre) {
  Scene scene;
  auto* cam = scene.CreateObject("camera")->AddComponent<Camera>();
  // The camera sits at the origin and looks along +z. The centre 640, 360 belongs to a 1280x720
  // screen, and z is the distance ahead, so it turns negative behind the camera.
  glm::vec3 p = cam->WorldToScreenPoint({0, 0, 5});
  EXPECT_FLOAT_EQ(p.x, 640.0f);
  EXPECT_FLOAT_EQ(p.y, 360.0f);
  EXPECT_FLOAT_EQ(p.z, 5.0f);
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f);  // behind
}
