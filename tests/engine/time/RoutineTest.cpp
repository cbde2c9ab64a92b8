#include "engine/time/Routine.h"

#include <gtest/gtest.h>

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
  Runner* runner = scene.CreateObject("r")->AddComponent<Runner>();
};

}  // namespace

TEST_F(RoutineTest, StartsEagerlyAndWakesInTheFirstFrameThatReachedTheTime) {
  runner->StartRoutine(runner->WaitThenMark(0.05));
  EXPECT_EQ(runner->log, std::vector<std::string>{"begin"});
  for (int i = 0; i < 5; ++i) scene.Frame(0.02f);  // time 0.02, 0.04, 0.06 ...
  ASSERT_EQ(runner->log.size(), 2u);
  EXPECT_EQ(runner->log[1], "woke@3");
}

TEST_F(RoutineTest, AWaitOfWholeFramesEndsOnThatFrameDespiteFloatFrameTimes) {
  runner->StartRoutine(runner->WaitThenMark(0.5));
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
  EXPECT_EQ(runner->log, (std::vector<std::string>{"inner-begin", "inner-end", "outer-end"}));
}

TEST_F(RoutineTest, UntilResumesWhenTheConditionHolds) {
  bool flag = false;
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
