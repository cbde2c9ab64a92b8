/*
 * Runs tweens in fixed steps of a sixtieth of a second and checks in which step they land, what
 * they leave behind and how often they call back. Most tests step the whole scene, which also
 * carries out pending destruction; others call the manager's Update directly, to pass scaled and
 * unscaled time separately or to keep marked objects around for inspection. A tween belongs to a
 * scene object and ends silently with it, while a handle can still be asked about a tween that is
 * over. Several tests make callbacks create, kill or destroy things in the middle of an update.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

using engine::Ease;
using engine::Ref;
using engine::Scene;
using engine::SceneObject;
using engine::TweenHandle;
namespace tweens = engine::tweens;

namespace {

// Durations turn into whole frame counts by multiplying by 60: 0.5 s is 30 frames, 0.1 s is 6.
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
  // Created from scene, so it must stay declared after it. The scene owns the object, and the
  // pointer is not to be used once the object is destroyed.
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
  // Exact equality is meant: the end value has to be the target itself, as an interpolated one
  // could be off by a rounding error. It must also be written before the callback runs, which
  // reads the position.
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
    // After 0.05 s the move and the first timer are running and the last is still in its delay, so
    // the destruction meets both states. The 60 frames that follow outlast all three.
    Frames(3);
    if (immediate) {
      scene.DestroyImmediate(doomed);
    } else {
      scene.Destroy(doomed);
    }
    Frames(60);
    EXPECT_EQ(calls, 0);
    // Also protects the next pass: the callbacks refer to this pass's own counter, so no tween may
    // remain that could still call them.
    EXPECT_EQ(scene.Tweens().ActiveCount(), 0u);
  }
}

TEST_F(TweenTest, ADestroyCalledFromACallbackSilencesTheObjectsOtherTweens) {
  // The shape of a flying copy: its move ends first and destroys it while a longer tween runs.
  int late = 0;
  tweens::ScaleTo(object->GetTransform(), glm::vec3(0.0f), 1.0f).OnComplete([&] { ++late; });
  // The move ends in frame 18, long before the scale would in frame 60. Running 90 frames goes
  // past both, so a surviving scale tween would be counted.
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
  // The frame that ends the delay makes no progress yet: the tween reads its start here and leaves
  // the object where it was moved to.
  EXPECT_EQ(Position(), glm::vec3(4.0f, 1.0f, 0.0f));
  Frames(15);  // 0.25 s into the run: halfway from where it was when it began
  // Halfway from (4, 1) to (10, 0) is x = 4 + 6 * 0.5 = 7 and y = 0.5. A start read at creation
  // would give x = 5 and y = 0.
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
  // 0.3 s at 60 frames a second is 18 frames, whatever rounding the summed float steps pick up.
  // The initial -1 would remain if the callback never ran.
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
    // Update 1 lands the scale, whose callback creates the move; the move must wait for update 2
    // although it is made while update 1 is still running. The third update shows that neither
    // calls back again.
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
  // The tween is already over, so a second kill must neither land it again nor repeat the
  // callback.
  landed.Kill(true);
  EXPECT_EQ(transform.LocalScale(), glm::vec3(4.0f));
  EXPECT_EQ(calls, 1);

  // KillAll reaches running and waiting tweens of this owner only.
  SceneObject* other = scene.CreateObject("other");
  TweenHandle others = tweens::MoveTo(other->GetTransform(), glm::vec3(1.0f), 1.0f);
  tweens::MoveTo(transform, glm::vec3(-1.0f), 1.0f).OnComplete([&] { ++calls; });
  Frames(1);
  // Created after the frame, so this timer has not been updated when KillAll reaches it, while the
  // move above is already running.
  tweens::Delay(*object, 1.0f).OnComplete([&] { ++calls; });
  tweens::KillAll(*object, true);
  EXPECT_EQ(Position(), glm::vec3(-1.0f));
  // One call from the killed scale tween, one from the move and one from the timer.
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(others.IsActive());
}

TEST_F(TweenTest, UnscaledTweensRunWhileGameTimeStands) {
  auto& manager = scene.Tweens();
  TweenHandle scaled = tweens::MoveTo(object->GetTransform(), glm::vec3(1.0f), 0.5f);
  SceneObject* menu = scene.CreateObject("menu");
  TweenHandle unscaled = tweens::MoveTo(menu->GetTransform(), glm::vec3(1.0f), 0.5f).SetUnscaled(true);
  // The first argument is the scaled step and the second the unscaled one. With 0 for the first,
  // only the unscaled tween gets its 30 steps, which make up 0.5 s.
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
  // Read as a duration, the 6 would mean six seconds; the tween would not end within 60 frames and
  // this would still be -1.
  EXPECT_EQ(frameOfCall, 30);
}

TEST_F(TweenTest, ACallbackThatEndsOrDestroysOthersChangesTheRestOfTheSameUpdate) {
  // A timer's callback acts on a tween before it in the list (already advanced in that update)
  // and one after it (not yet): what it ends must not move again, from that very update on.
  struct Case {
    const char* name;
    // The tween handle is passed by reference because the later tween is created after the timer
    // whose callback uses it.
    void (*act)(Scene& scene, SceneObject& earlier, SceneObject& later, TweenHandle& laterTween);
    bool earlierRunsOn, laterRunsOn;
  };
  const Case cases[] = {
      {"kill the later one", [](Scene&, SceneObject&, SceneObject&, TweenHandle& t) { t.Kill(); }, true, false},
      {"kill all of the later owner's",
       [](Scene&, SceneObject&, SceneObject& later, TweenHandle&) { tweens::KillAll(later); }, true, false},
      {"destroy the later owner at once",
       [](Scene& s, SceneObject&, SceneObject& later, TweenHandle&) { s.DestroyImmediate(&later); }, true, false},
      {"destroy the earlier owner at once",
       [](Scene& s, SceneObject& earlier, SceneObject&, TweenHandle&) { s.DestroyImmediate(&earlier); }, false, true},
      {"mark both owners for destruction",
       [](Scene& s, SceneObject& earlier, SceneObject& later, TweenHandle&) {
         s.Destroy(&earlier);
         s.Destroy(&later);
       },
       false, false},
      {"clear every tween", [](Scene& s, SceneObject&, SceneObject&, TweenHandle&) { s.Tweens().Clear(); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene local("edits");
    SceneObject* earlier = local.CreateObject("earlier");
    SceneObject* later = local.CreateObject("later");
    // These references turn false once their object is destroyed, so the checks below touch the
    // raw pointers only while the objects exist.
    Ref<SceneObject> earlierRef = earlier, laterRef = later;
    // Creation order sets the order in the list: this move, a filler timer, the acting timer, then
    // the later move. The timers take three updates, so both moves are under way when the callback
    // acts.
    TweenHandle earlierTween = tweens::MoveTo(earlier->GetTransform(), glm::vec3(1.0f), 1.0f);
    tweens::Delay(*earlier, 0.05f);  // ends in the same update just before the timer
    TweenHandle laterTween;
    glm::vec3 laterAtCallback(-1.0f);
    tweens::Delay(*local.CreateObject("timer"), 0.05f).OnComplete([&] {
      laterAtCallback = later->GetTransform().Position();
      c.act(local, *earlier, *later, laterTween);
    });
    laterTween = tweens::MoveTo(later->GetTransform(), glm::vec3(1.0f), 1.0f);
    // Updates alone, so objects marked for destruction are still there to look at.
    for (int i = 0; i < 10; ++i) local.Tweens().Update(kFrame, kFrame);
    // The start value of -1 lies off the path from 0 to 1, so this proves the callback ran before
    // its effects are judged.
    ASSERT_NE(laterAtCallback, glm::vec3(-1.0f));
    EXPECT_EQ(earlierTween.IsActive(), c.earlierRunsOn);
    EXPECT_EQ(laterTween.IsActive(), c.laterRunsOn);
    if (laterRef) {
      if (c.laterRunsOn) {
        EXPECT_GT(later->GetTransform().Position().x, laterAtCallback.x);
      } else {
        EXPECT_EQ(later->GetTransform().Position(), laterAtCallback);
      }
    }
    if (earlierRef && !c.earlierRunsOn) {
      const glm::vec3 at = earlier->GetTransform().Position();
      local.Tweens().Update(kFrame, kFrame);
      EXPECT_EQ(earlier->GetTransform().Position(), at);
    }
    // A whole frame lets marked objects really be destroyed. Both timers are over by now, so only
    // the one-second moves that were left alone can still count.
    local.Frame(kFrame);
    EXPECT_EQ(local.Tweens().ActiveCount(), (c.earlierRunsOn ? 1u : 0u) + (c.laterRunsOn ? 1u : 0u));
  }
}

TEST_F(TweenTest, AThrowingCallbackLeavesTheOtherTweensRunning) {
  tweens::Delay(*object, 0.0f).OnComplete([] { throw std::runtime_error("boom"); });
  SceneObject* other = scene.CreateObject("other");
  TweenHandle after = tweens::MoveTo(other->GetTransform(), glm::vec3(1.0f), 0.1f);
  EXPECT_THROW(scene.Tweens().Update(kFrame, kFrame), std::runtime_error);
  EXPECT_TRUE(after.IsActive());
  // The move lasts 0.1 s, which is six updates. These six suffice even if it made no progress in
  // the update that threw.
  for (int i = 0; i < 6; ++i) scene.Tweens().Update(kFrame, kFrame);
  EXPECT_EQ(other->GetTransform().Position(), glm::vec3(1.0f));
  EXPECT_EQ(scene.Tweens().ActiveCount(), 0u);
}

TEST(TweenPool, TweensAreReusedCleanlyAndHandlesOutliveTheirScene) {
  TweenHandle survivor;
  {
    Scene scene("pool");
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 200; ++i) objects.push_back(scene.CreateObject("o"));
    for (int round = 0; round < 3; ++round) {
      // Every other object is destroyed with its tweens running; the pool hands their blocks out
      // again in the next round.
      std::vector<TweenHandle> handles;
      for (SceneObject* o : objects) handles.push_back(tweens::ScaleTo(o->GetTransform(), glm::vec3(3.0f), 0.1f));
      scene.Frame(kFrame);
      // Even objects lose their tween after one frame and are replaced by fresh ones at scale 1;
      // odd ones reach 3 within the seven frames. A fresh object at another scale would mean an
      // old tween wrote to it.
      for (std::size_t i = 0; i < objects.size(); i += 2) {
        scene.Destroy(objects[i]);
        objects[i] = scene.CreateObject("fresh");
      }
      for (int f = 0; f < 6; ++f) scene.Frame(kFrame);
      for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_FALSE(handles[i].IsActive());
        ASSERT_EQ(objects[i]->GetTransform().LocalScale(), glm::vec3(i % 2 ? 3.0f : 1.0f)) << round << " " << i;
        objects[i]->GetTransform().SetLocalScale(glm::vec3(1.0f));
      }
    }
    // Ten seconds, so the timer is still running when the scene goes away and its handle has to
    // notice.
    survivor = tweens::Delay(*objects[0], 10.0f);
    scene.Frame(kFrame);
    EXPECT_TRUE(survivor.IsActive());
  }
  EXPECT_FALSE(survivor.IsActive());
}
