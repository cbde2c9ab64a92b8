#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

using engine::Ease;
using engine::Scene;
using engine::SceneObject;
using engine::TweenHandle;
namespace tweens = engine::tweens;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
 protected:
  /// Runs whole frames; returns how many ran.
  int Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kFrame);
    return n;
  }
  glm::vec3 Position() const { return object->GetTransform().Position(); }

  Scene scene{"Tweens"};
  SceneObject* object = scene.CreateObject("mover");
};

}  // namespace

TEST_F(TweenTest, LandsExactlyOnTheTargetAndCallsBackOnceAtTheEnd) {
  const glm::vec3 target(1.1f, -2.3f, 3.7f);
  int calls = 0;
  glm::vec3 atCallback(0.0f);
  TweenHandle handle = tweens::MoveTo(object->GetTransform(), target, 0.5f).SetEase(Ease::InSine).OnComplete([&] {
    ++calls;
    atCallback = Position();
  });

  Frames(29);  // 0.483 s
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(handle.IsActive());
  EXPECT_GT(Position().x, 0.5f);
  EXPECT_LT(Position().x, target.x);

  Frames(1);  // 0.5 s
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(atCallback, target);
  EXPECT_EQ(Position(), target);
  EXPECT_FALSE(handle.IsActive());

  Frames(30);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(scene.Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, DestroyingTheOwnerEndsItsTweensWithoutCallingBack) {
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
    SceneObject* doomed = scene.CreateObject("doomed");
    int calls = 0;
    tweens::MoveTo(doomed->GetTransform(), glm::vec3(5.0f), 0.2f).OnComplete([&] { ++calls; });
    tweens::Delay(*doomed, 0.1f).OnComplete([&] { ++calls; });
    tweens::Delay(*doomed, 0.1f).SetDelay(0.5f).OnComplete([&] { ++calls; });  // still waiting
    Frames(3);
    if (immediate) {
      scene.DestroyImmediate(doomed);
    } else {
      scene.Destroy(doomed);
    }
    Frames(60);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(scene.Tweens().ActiveCount(), 0u);
  }
}

TEST_F(TweenTest, ADestroyCalledFromACallbackSilencesTheObjectsOtherTweens) {
  // The shape of a flying copy: its move ends first and destroys it while a longer tween runs.
  int late = 0;
  tweens::ScaleTo(object->GetTransform(), glm::vec3(0.0f), 1.0f).OnComplete([&] { ++late; });
  tweens::MoveTo(object->GetTransform(), glm::vec3(1.0f), 0.3f).OnComplete([&] { scene.Destroy(object); });
  Frames(90);
  EXPECT_EQ(late, 0);
}

TEST_F(TweenTest, ADelayedTweenReadsItsStartWhenTheDelayEnds) {
  tweens::LocalMoveTo(object->GetTransform(), glm::vec3(10.0f, 0.0f, 0.0f), 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
  Frames(6);  // 0.1 s: untouched while waiting
  EXPECT_EQ(Position(), glm::vec3(0.0f));
  object->GetTransform().SetLocalPosition(glm::vec3(4.0f, 1.0f, 0.0f));  // moved during the delay
  Frames(9);                                                              // 0.25 s: the delay ends
  EXPECT_EQ(Position(), glm::vec3(4.0f, 1.0f, 0.0f));
  Frames(15);  // 0.25 s into the run: halfway from where it was when it began
  EXPECT_NEAR(Position().x, 7.0f, 1e-3f);
  EXPECT_NEAR(Position().y, 0.5f, 1e-3f);
  Frames(15);
  EXPECT_EQ(Position(), glm::vec3(10.0f, 0.0f, 0.0f));
}

TEST_F(TweenTest, ADelayTimerCompletesAfterItsSeconds) {
  int frameOfCall = -1;
  int frame = 0;
  tweens::Delay(*object, 0.3f).OnComplete([&] { frameOfCall = frame; });
  for (frame = 1; frame <= 30; ++frame) scene.Frame(kFrame);
  EXPECT_EQ(frameOfCall, 18);
}

TEST_F(TweenTest, TweensMadeInACallbackOrBeforeAnUpdateStartAtTheNextUpdate) {
  auto& manager = scene.Tweens();
  std::vector<int> order;
  int update = 0;
  // Zero duration: lands in the first update after its creation, not at creation.
  tweens::ScaleTo(object->GetTransform(), glm::vec3(2.0f), 0.0f).OnComplete([&] {
    order.push_back(update);
    tweens::MoveTo(object->GetTransform(), glm::vec3(3.0f), 0.0f).OnComplete([&] { order.push_back(update); });
  });
  EXPECT_EQ(object->GetTransform().LocalScale(), glm::vec3(1.0f));
  for (update = 1; update <= 3; ++update) {
    manager.Update(kFrame, kFrame);
    if (update == 1) {
      EXPECT_EQ(Position(), glm::vec3(0.0f));
    }
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(Position(), glm::vec3(3.0f));
}

TEST_F(TweenTest, KillStopsWhereItIsAndKillCompletingLandsAndCallsBack) {
  auto& transform = object->GetTransform();
  int calls = 0;
  TweenHandle stopped = tweens::MoveTo(transform, glm::vec3(1.0f), 1.0f).OnComplete([&] { ++calls; });
  Frames(30);
  const glm::vec3 midway = Position();
  stopped.Kill();
  Frames(60);
  EXPECT_EQ(Position(), midway);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(stopped.IsActive());

  // Killed with completion before it even began: it reads its start, lands and calls back once.
  TweenHandle landed = tweens::ScaleTo(transform, glm::vec3(4.0f), 1.0f).OnComplete([&] { ++calls; });
  landed.Kill(true);
  landed.Kill(true);
  EXPECT_EQ(transform.LocalScale(), glm::vec3(4.0f));
  EXPECT_EQ(calls, 1);

  // KillAll reaches running and waiting tweens of this owner only.
  SceneObject* other = scene.CreateObject("other");
  TweenHandle others = tweens::MoveTo(other->GetTransform(), glm::vec3(1.0f), 1.0f);
  tweens::MoveTo(transform, glm::vec3(-1.0f), 1.0f).OnComplete([&] { ++calls; });
  Frames(1);
  tweens::Delay(*object, 1.0f).OnComplete([&] { ++calls; });
  tweens::KillAll(*object, true);
  EXPECT_EQ(Position(), glm::vec3(-1.0f));
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(others.IsActive());
}

TEST_F(TweenTest, UnscaledTweensRunWhileGameTimeStands) {
  auto& manager = scene.Tweens();
  TweenHandle scaled = tweens::MoveTo(object->GetTransform(), glm::vec3(1.0f), 0.5f);
  SceneObject* menu = scene.CreateObject("menu");
  TweenHandle unscaled = tweens::MoveTo(menu->GetTransform(), glm::vec3(1.0f), 0.5f).SetUnscaled(true);
  for (int i = 0; i < 30; ++i) manager.Update(0.0f, kFrame);
  EXPECT_EQ(Position(), glm::vec3(0.0f));
  EXPECT_TRUE(scaled.IsActive());
  EXPECT_EQ(menu->GetTransform().Position(), glm::vec3(1.0f));
  EXPECT_FALSE(unscaled.IsActive());
}

TEST_F(TweenTest, ASpeedBasedMoveTakesItsDistanceOverTheSpeed) {
  object->GetTransform().SetPosition(glm::vec3(1.0f, 0.0f, 0.0f));
  int frameOfCall = -1;
  int frame = 0;
  // 3 units at 6 units per second: half a second, whatever the start turns out to be.
  tweens::MoveTo(object->GetTransform(), glm::vec3(1.0f, 3.0f, 0.0f), 6.0f).SetSpeedBased(true).OnComplete([&] {
    frameOfCall = frame;
  });
  for (frame = 1; frame <= 60; ++frame) scene.Frame(kFrame);
  EXPECT_EQ(frameOfCall, 30);
}
