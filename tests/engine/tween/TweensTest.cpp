/*
 * Exercises the ready-made tweens for colour, rotation shake, curved paths and scale on one scene
 * object, stepping the scene a sixtieth of a second at a time. Each test looks at values on the
 * way as well as at the end, where they must equal the target exactly. Colour tweens take an owner
 * and a component, so their lifetime depends on both.
 */
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/tween/BezierPath.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"

using engine::Color;
using engine::Scene;
using engine::SceneObject;
using engine::TweenHandle;
namespace tweens = engine::tweens;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class TweensTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kFrame);
  }

  Scene scene{"Tweens"};
  SceneObject* object = scene.CreateObject("thing");
};

}  // namespace

TEST_F(TweensTest, FadeChangesOnlyTheAlphaOfATextAndOfASprite) {
  auto* label = object->AddComponent<engine::TextLabel>("+3");
  label->SetColor(Color(0.2f, 0.4f, 0.6f, 1.0f));
  auto* icon = object->AddComponent<engine::SpriteRenderer>(std::make_shared<engine::Sprite>());
  icon->SetColor(Color(1.0f, 0.5f, 0.0f, 0.8f));
  int faded = 0;
  // Both tweens have the same owner and length, so they end together in frame 12, each with its
  // own callback.
  tweens::FadeTo(*object, *label, 0.0f, 0.2f).OnComplete([&] { ++faded; });
  tweens::FadeTo(*object, *icon, 0.0f, 0.2f).OnComplete([&] { ++faded; });

  Frames(6);  // 0.1 s
  EXPECT_GT(label->Alpha(), 0.0f);
  EXPECT_LT(label->Alpha(), 1.0f);
  EXPECT_LT(icon->GetColor().a, 0.8f);
  Frames(6);
  EXPECT_EQ(label->GetColor(), Color(0.2f, 0.4f, 0.6f, 0.0f));
  EXPECT_EQ(icon->GetColor(), Color(1.0f, 0.5f, 0.0f, 0.0f));
  EXPECT_EQ(faded, 2);
}

TEST_F(TweensTest, AColourTweenEndsSilentlyWhenItsComponentIsDestroyed) {
  auto* label = object->AddComponent<engine::TextLabel>("gone soon");
  int calls = 0;
  tweens::ColorTo(*object, *label, Color::Red(), 0.5f).OnComplete([&] { ++calls; });
  Frames(3);
  // Only the component goes; the owning object lives on. The tween therefore has to watch the
  // label itself and cannot rely on its owner's end.
  scene.Destroy(label);
  Frames(60);  // the tween would otherwise write into the freed label
  EXPECT_EQ(calls, 0);
}

TEST_F(TweensTest, ShakeSwingsAroundTheStartAndEndsExactlyOnIt) {
  // A fixed seed makes the shake repeat from run to run, so the bounds below do not depend on
  // chance.
  engine::Random::Seed(7);
  auto& transform = object->GetTransform();
  const glm::quat start = engine::math::Euler(glm::vec3(10.0f, 20.0f, 30.0f));
  transform.SetLocalRotation(start);
  const glm::vec3 strength(30.0f, 0.0f, 0.0f);
  tweens::ShakeRotation(transform, 1.0f, strength, 4);

  float largest = 0.0f;
  float lastQuarter = 0.0f;
  // Stops at frame 59: frame 60 completes the second and must restore the start exactly, so it is
  // checked separately.
  for (int frame = 1; frame < 60; ++frame) {
    scene.Frame(kFrame);
    float angle = engine::math::Angle(start, transform.LocalRotation());
    largest = std::max(largest, angle);
    if (frame > 45) lastQuarter = std::max(lastQuarter, angle);
  }
  EXPECT_GT(largest, 10.0f);
  EXPECT_LE(largest, 30.0f + 1e-3f);
  EXPECT_LT(lastQuarter, largest * 0.5f);  // it fades out
  scene.Frame(kFrame);
  EXPECT_EQ(transform.LocalRotation(), start);
}

TEST_F(TweensTest, PathRunsAtConstantSpeedThroughItsWaypointsAndLandsOnTheLast) {
  // The shape of a delivered resource: a lopsided hop over an apex onto a target, with the first
  // handle on the start point, so the curve's own parameter crawls at first and races later.
  const glm::vec3 s(0.0f), a(1.0f, 3.0f, 0.2f), t(4.0f, 0.0f, 0.0f);
  const glm::vec3 f(1.0f, 0.0f, 0.0f), d(0.0f, 1.0f, 0.0f);
  // Gentle bends, so the straight step between two frames stays close to the arc it cuts.
  const std::vector<glm::vec3> path{a, s, a - 1.0f * f, t, a + 1.0f * f, t + 0.5f * d};
  const float length = engine::BezierPath(s, path).Length();

  auto& transform = object->GetTransform();
  int arrived = 0;
  tweens::PathTo(transform, path, 1.0f).OnComplete([&] { ++arrived; });
  std::vector<float> steps;
  float nearestToApex = 1e9f;
  glm::vec3 previous = s;
  for (int frame = 0; frame < 60; ++frame) {
    scene.Frame(kFrame);
    steps.push_back(glm::distance(previous, transform.Position()));
    nearestToApex = std::min(nearestToApex, glm::distance(transform.Position(), a));
    previous = transform.Position();
  }
  ASSERT_EQ(arrived, 1);
  EXPECT_EQ(transform.Position(), t);
  // Samples lie about one sixtieth of the length apart, so if the path goes through the apex, some
  // sample must be nearer to it than one step.
  EXPECT_LT(nearestToApex, length / 60.0f);
  const float expected = length / 60.0f;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // The measured step is a straight chord, slightly shorter than the arc where the path bends; 3
    // percent leaves room for that.
    EXPECT_NEAR(steps[i], expected, expected * 0.03f);
  }
}

TEST_F(TweensTest, ScaleTweenWithADelayServesAsATimerThenShrinks) {
  // Grow-back after a hit: scale to zero at once, wait 0.1 s, bounce back to the old scale.
  auto& transform = object->GetTransform();
  const glm::vec3 old(2.0f);
  transform.SetLocalScale(glm::vec3(0.0f));
  bool grown = false;
  tweens::ScaleTo(transform, old, 0.5f).SetEase(engine::Ease::OutBounce).SetDelay(0.1f).OnComplete([&] { grown = true; });
  Frames(6);
  EXPECT_EQ(transform.LocalScale(), glm::vec3(0.0f));
  // The delay takes 6 frames and the run 30, so frame 35 is one short of the end.
  Frames(29);
  EXPECT_FALSE(grown);
  Frames(1);
  EXPECT_TRUE(grown);
  EXPECT_EQ(transform.LocalScale(), old);
}
