/*
 * Drives coroutines started on a component through scene frames and compares what they log or
 * count with exact values. StartRoutine runs a body at once up to its first wait; after that, each
 * scene.Frame call resumes the routines whose wait is over. Time moves only by the 0.02 s steps
 * the tests pass in, so the frame of each wake can be stated. Later tests stop, start and destroy
 * routines from inside a resume, throw out of a frame, and cycle many routines through the pool.
 */
#include "engine/time/Routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using engine::Component;
using engine::Routine;
using engine::Scene;

namespace {

class Runner : public Component {
 public:
  std::vector<std::string> log;

  Routine WaitThenMark(double seconds) {
    log.push_back("begin");
    co_await engine::Wait(seconds);
    log.push_back("woke@" + std::to_string(engine::Time::FrameCount()));
  }
  Routine Inner() {
    log.push_back("inner-begin");
    co_await engine::NextFrame();
    log.push_back("inner-end");
  }
  Routine Outer() {
    co_await Inner();
    log.push_back("outer-end");
  }
  Routine UntilFlag(const bool& flag) {
    co_await engine::Until([&flag] { return flag; });
    log.push_back("flag");
  }
  // Counts resumes and not the start, since the increment follows the wait. The loop has no end of
  // its own and holds a reference, so the caller's int must outlive the last resume.
  Routine Forever(int& ticks) {
    for (;;) {
      co_await engine::NextFrame();
      ++ticks;
    }
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  Scene scene{"Test"};
  // Must stay declared after scene, which it is created from. The scene owns the component, so the
  // pointer dangles once its object is destroyed.
  Runner* runner = scene.CreateObject("r")->AddComponent<Runner>();
};

}  // namespace

TEST_F(RoutineTest, StartsEagerlyAndWakesInTheFirstFrameThatReachedTheTime) {
  runner->StartRoutine(runner->WaitThenMark(0.05));
  EXPECT_EQ(runner->log, std::vector<std::string>{"begin"});
  for (int i = 0; i < 5; ++i) scene.Frame(0.02f);  // time 0.02, 0.04, 0.06 ...
  ASSERT_EQ(runner->log.size(), 2u);
  // 0.05 s falls between frame 2 (0.04) and frame 3 (0.06), so the wait ends in frame 3.
  EXPECT_EQ(runner->log[1], "woke@3");
}

TEST_F(RoutineTest, AWaitOfWholeFramesEndsOnThatFrameDespiteFloatFrameTimes) {
  runner->StartRoutine(runner->WaitThenMark(0.5));
  // 25 steps of 0.02 s make 0.5 s, but the float steps add up to slightly less. A strict
  // comparison would wake at 26; the extra frame lets that show as a wrong number in the log.
  for (int i = 0; i < 26; ++i) scene.Frame(0.02f);  // 0.02f is a hair under 0.02
  ASSERT_EQ(runner->log.size(), 2u);
  EXPECT_EQ(runner->log[1], "woke@25");
}

TEST_F(RoutineTest, ZeroWaitNeverResumesInTheFrameItWasStarted) {
  scene.Frame(0.02f);
  runner->StartRoutine(runner->WaitThenMark(0.0));
  EXPECT_EQ(runner->log.size(), 1u);
  scene.Frame(0.02f);
  EXPECT_EQ(runner->log.size(), 2u);
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndInsideTheOuter) {
  runner->StartRoutine(runner->Outer());
  EXPECT_EQ(runner->log, std::vector<std::string>{"inner-begin"});
  scene.Frame(0.02f);
  // One frame is enough for both: when Inner ends, Outer goes on in the same resume instead of
  // waiting for another frame.
  EXPECT_EQ(runner->log, (std::vector<std::string>{"inner-begin", "inner-end", "outer-end"}));
}

TEST_F(RoutineTest, UntilResumesWhenTheConditionHolds) {
  bool flag = false;
  // The routine keeps a reference to this local, so the change made between the frames is what its
  // condition sees.
  runner->StartRoutine(runner->UntilFlag(flag));
  scene.Frame(0.02f);
  EXPECT_TRUE(runner->log.empty());
  flag = true;
  scene.Frame(0.02f);
  EXPECT_EQ(runner->log, std::vector<std::string>{"flag"});
}

TEST_F(RoutineTest, OwnerDestroyedOrDeactivatedNeverCallsBack) {
  int ticks = 0;
  runner->StartRoutine(runner->Forever(ticks));
  scene.Frame(0.02f);
  EXPECT_EQ(ticks, 1);
  runner->Object().SetActive(false);
  scene.Frame(0.02f);
  runner->Object().SetActive(true);
  scene.Frame(0.02f);
  EXPECT_EQ(ticks, 1);  // routines stay stopped after reactivation

  runner->StartRoutine(runner->Forever(ticks));
  scene.Frame(0.02f);
  // One step up from 1: the new routine alone ticked, and the one stopped by the deactivation did
  // not come back with it.
  EXPECT_EQ(ticks, 2);
  scene.DestroyImmediate(&runner->Object());
  scene.Frame(0.02f);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(scene.Routines().Count(), 0u);
}

TEST_F(RoutineTest, StopRoutineEndsOnlyThatRoutine) {
  int a = 0, b = 0;
  auto first = runner->StartRoutine(runner->Forever(a));
  runner->StartRoutine(runner->Forever(b));
  runner->StopRoutine(first);
  EXPECT_FALSE(first.IsRunning());
  scene.Frame(0.02f);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

namespace {

// Logs `name@start` when started, then `name` at every resume, doing `each` after logging.
Routine Marker(std::vector<std::string>& log, std::string name, std::function<void()> each = {}) {
  // The name and the callback are taken by value, so they live in the coroutine's own frame across
  // waits; the log is a reference and must outlive the routine. Logging comes before the callback,
  // so a resume that throws is still recorded.
  log.push_back(name + "@start");
  for (;;) {
    co_await engine::NextFrame();
    log.push_back(name);
    if (each) each();
  }
}

}  // namespace

TEST_F(RoutineTest, ARoutineThatStopsStartsOrDestroysOthersChangesTheRestOfTheSameWalk) {
  std::vector<std::string> log;
  Runner* other = scene.CreateObject("other")->AddComponent<Runner>();
  engine::RoutineHandle first, third;
  bool once = true;
  first = runner->StartRoutine(Marker(log, "first"));
  // The callback captures the handles by reference because third is assigned only after this
  // routine has started. Callbacks run on a resume, never at the start, so both handles are set by
  // then.
  runner->StartRoutine(Marker(log, "editor", [&] {
    if (!once) return;
    once = false;
    runner->StopRoutine(first);  // already resumed this frame
    runner->StopRoutine(third);  // not yet
    runner->StartRoutine(Marker(log, "late"));
    scene.DestroyImmediate(&other->Object());
  }));
  third = runner->StartRoutine(Marker(log, "third"));
  other->StartRoutine(Marker(log, "other's"));
  runner->StartRoutine(Marker(log, "last"));
  EXPECT_EQ(scene.Routines().Count(), 5u);
  log.clear();

  scene.Frame(0.02f);
  // The started one ran eagerly inside the walk but resumes only from the next frame; the
  // stopped and the destroyed owner's never resume again.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "editor", "late@start", "last"}));
  // Of the five, first, third and the destroyed owner's are gone, leaving editor and last; late
  // makes three.
  EXPECT_EQ(scene.Routines().Count(), 3u);
  EXPECT_FALSE(first.IsRunning());
  EXPECT_FALSE(third.IsRunning());
  log.clear();
  scene.Frame(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"editor", "last", "late"}));
}

TEST_F(RoutineTest, AThrowingRoutineEndsAndTheOthersRunOn) {
  std::vector<std::string> log;
  int frames = 0;
  runner->StartRoutine(Marker(log, "before"));
  runner->StartRoutine(Marker(log, "thrower", [&] {
    // The first frame passes quietly and the second throws, so the routine fails on a resume after
    // a normal one.
    if (++frames == 2) throw std::runtime_error("boom");
  }));
  runner->StartRoutine(Marker(log, "after"));
  scene.Frame(0.02f);
  EXPECT_THROW(scene.Frame(0.02f), std::runtime_error);
  EXPECT_EQ(scene.Routines().Count(), 3u);  // the thrower is ended, its state leaves next walk
  log.clear();
  scene.Frame(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(scene.Routines().Count(), 2u);
}

TEST(RoutinePool, FramesAndStatesAreReusedCleanlyAndHandlesOutliveTheirScene) {
  // Frames and states come from a pool: ones freed by ended routines are handed out again, and a
  // handle may outlive its routine, its scene and the pool block of its routine's frame.
  engine::RoutineHandle survivor;
  {
    Scene scene("pool");
    auto* runner = scene.CreateObject("r")->AddComponent<Runner>();
    std::vector<int> ticks(300, 0);
    for (int round = 0; round < 3; ++round) {
      std::vector<engine::RoutineHandle> handles;
      for (int& t : ticks) {
        t = 0;
        handles.push_back(runner->StartRoutine(runner->Forever(t)));
      }
      // Round r runs r + 1 frames with all 300 routines, then one more after the even ones are
      // stopped. In round 1 the even counters end at 2 and the odd ones at 3.
      for (int f = 0; f <= round; ++f) scene.Frame(0.02f);
      for (std::size_t i = 0; i < handles.size(); i += 2) runner->StopRoutine(handles[i]);
      scene.Frame(0.02f);
      for (std::size_t i = 0; i < ticks.size(); ++i) {
        ASSERT_EQ(ticks[i], i % 2 ? round + 2 : round + 1) << "round " << round << " routine " << i;
      }
      runner->StopAllRoutines();
      scene.Frame(0.02f);
      EXPECT_EQ(scene.Routines().Count(), 0u);
    }
    survivor = runner->StartRoutine(runner->Forever(ticks[0]));
    EXPECT_TRUE(survivor.IsRunning());
  }
  EXPECT_FALSE(survivor.IsRunning());
}
