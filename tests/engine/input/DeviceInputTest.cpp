/*
 * Feeds made-up touches, keys, pad sticks and window changes into the input classes and checks the
 * values the game would read. DeviceInput merges its sources into one movement vector, with the
 * pointer stick ahead of the keys and the keys ahead of the pad. AppLifecycle merges focus and
 * minimising into a single paused state and reports just its changes.
 */
#include "engine/input/DeviceInput.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/controls/Joystick.h"
#include "engine/input/AppLifecycle.h"
#include "engine/scene/Scene.h"

using namespace engine;

TEST(PointerJoystick, FloatsFromThePressPointAndFollowsOnlyItsFinger) {
  PointerJoystick stick;
  stick.radius = 100.0f;
  EXPECT_EQ(stick.Axes(), glm::vec2(0.0f));
  stick.Press({500, 300}, 7);
  // 50 of 100 pixels in both directions gives 0.5. Vertically it is 300 - 250, as the axis grows
  // upwards while the screen grows downwards.
  stick.Move({550, 250}, 7);  // right and up on screen (y grows downwards)
  EXPECT_EQ(stick.Axes(), glm::vec2(0.5f, 0.5f));
  stick.Press({10, 10}, 8);   // a second finger neither moves the origin
  stick.Move({0, 0}, 8);      // nor steers
  EXPECT_EQ(stick.Origin(), glm::vec2(500, 300));
  stick.Move({900, 300}, 7);
  EXPECT_EQ(stick.Axes(), glm::vec2(1.0f, 0.0f)) << "clamped to the unit circle";
  // Letting go of a finger that does not own the stick leaves it held.
  stick.Release(8);
  EXPECT_TRUE(stick.Held());
  stick.Release(7);
  EXPECT_EQ(stick.Axes(), glm::vec2(0.0f));
}

TEST(DeviceInput, PointerBeatsKeysBeatPadAndAllStayInTheCircle) {
  DeviceInput in;
  in.SetPadStick({0.1f, 0.1f});
  EXPECT_EQ(in.Axes(), glm::vec2(0.0f)) << "inside the dead zone";
  in.SetPadStick({0.0f, -0.8f});
  EXPECT_EQ(in.Axes(), glm::vec2(0.0f, -0.8f));
  // The pad stick stays at -0.8 from here on. A positive y below shows that the keys replace it
  // and are not added to it. Up and Right together would have length 1.41 and are scaled back to
  // 1.
  in.SetKey(DeviceInput::Up, true);
  in.SetKey(DeviceInput::Right, true);
  EXPECT_NEAR(glm::length(in.Axes()), 1.0f, 1e-6f);
  EXPECT_GT(in.Axes().x, 0.0f);
  EXPECT_GT(in.Axes().y, 0.0f);
  in.SetKey(DeviceInput::Left, true);
  EXPECT_EQ(in.Axes(), glm::vec2(0.0f, 1.0f)) << "opposite keys cancel";
  in.pointer.Press({0, 0});
  // A full radius to the left gives -1, although Up, Left and Right are still held.
  in.pointer.Move({-in.pointer.radius, 0});
  EXPECT_EQ(in.Axes(), glm::vec2(-1.0f, 0.0f));
  // Has to clear the pad as well: with just the pointer and keys released, the axes would fall
  // back to the pad's -0.8.
  in.ReleaseAll();
  EXPECT_EQ(in.Axes(), glm::vec2(0.0f));
  EXPECT_FALSE(in.pointer.Held());
}

namespace {
class PauseRecorder : public Component {
 public:
  std::vector<bool> calls;

 protected:
  void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};
}  // namespace

TEST(AppLifecycle, FocusLossAndMinimisingPauseOnceAndComingBackResumes) {
  Scene scene;
  auto* rec = scene.CreateObject("r")->AddComponent<PauseRecorder>();
  AppLifecycle life([&](bool paused) { scene.ApplicationPause(paused); });
  life.FocusChanged(true);  // already focused: nothing
  life.FocusChanged(false);
  // The window is paused already, so a second cause adds no second call.
  life.MinimizedChanged(true);
  EXPECT_EQ(rec->calls, std::vector<bool>({true}));
  life.MinimizedChanged(false);  // restored windows come back focused
  EXPECT_EQ(rec->calls, std::vector<bool>({true, false}));
  life.MinimizedChanged(true);
  // Focus alone does not resume a minimised window; the call comes when it is restored.
  life.FocusChanged(true);  // still minimised
  EXPECT_TRUE(life.Paused());
  life.MinimizedChanged(false);
  EXPECT_EQ(rec->calls, std::vector<bool>({true, false, true, false}));
}

TEST(DeviceInput, TheRightStickTurnsTheViewPastItsDeadZoneAndHeldKeysWin) {
  struct Case {
    glm::vec2 stick;
    bool orbitRight;
    float yaw, pitch;
  };
  // In the last row the key gives a yaw of 1, not the sum 1 - 0.6 = 0.4, while the pitch still
  // comes from the stick. Values past the dead zone come through unscaled, as 0.6 and 0.5 show.
  const Case cases[] = {
      {{0.1f, 0.1f}, false, 0.0f, 0.0f},   // resting
      {{0.6f, -0.8f}, false, 0.6f, -0.8f},
      {{1.4f, 0.0f}, false, 1.0f, 0.0f},   // a worn stick overshoots: held to the range
      {{-0.6f, 0.5f}, true, 1.0f, 0.5f},   // E held: the keys give the turn, the stick still tilts
  };
  for (const Case& c : cases) {
    // A new object per case, so a held key does not carry over into the next one.
    DeviceInput axes;
    axes.SetPadRightStick(c.stick);
    axes.SetCameraKey(DeviceInput::OrbitRight, c.orbitRight);
    const DeviceInput::CameraSteer s = axes.TakeCameraSteer();
    EXPECT_FLOAT_EQ(s.yawRate, c.yaw) << c.stick.x;
    EXPECT_FLOAT_EQ(s.pitchRate, c.pitch) << c.stick.y;
  }
}
