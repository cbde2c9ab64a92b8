/*
 * Steps scenes by hand and checks when components receive their hooks, how destruction and
 * activation take effect, and what lookups return. Small components append to the shared g_log or
 * raise counters, and a test compares these with the exact order it expects. Creation may happen
 * inside a call or at the end of a Build, while starts wait for the next Frame. Many cases change
 * the scene from within a hook, where the walk over components is still under way.
 */
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/time/Time.h"

using engine::Component;
using engine::Ref;
using engine::Scene;
using engine::SceneObject;

namespace {

// Shared by the recording components of the whole test program, so SetUp empties it before each
// test, and tests clear it again to look at one stretch of events by itself.
std::vector<std::string> g_log;

/// Writes "<object>.<hook>" for every hook it receives.
class Recorder : public Component {
 protected:
  void Note(const char* hook) { g_log.push_back(Name() + "." + hook); }
  void OnCreate() override { Note("create"); }
  void OnActivated() override { Note("activated"); }
  void OnStart() override { Note("start"); }
  void OnFrame() override { Note("frame"); }
  void OnPhysicsStep() override { Note("physics"); }
  void OnAfterFrame() override { Note("after"); }
  void OnDeactivated() override { Note("deactivated"); }
  void OnDestroyed() override { Note("destroyed"); }
};

/// Records only creation, start and destruction (keeps logs short).
class LifeRecorder : public Component {
 protected:
  void OnCreate() override { g_log.push_back(Name() + ".create"); }
  void OnStart() override { g_log.push_back(Name() + ".start"); }
  void OnDestroyed() override { g_log.push_back(Name() + ".destroyed"); }
};

// Gives each test a fresh scene and an empty log. Tests that need another scene make it beside
// this one.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  Scene scene{"Test"};
};

}  // namespace

// Inside Build nothing is created yet, as the empty log shows; the create hooks run when the
// lambda has returned, and the starts only with the first Frame.
TEST_F(SceneTest, BuildCreatesEverythingBeforeAnyStartAndStartsBeforeTheFirstFrame) {
  scene.Build([&] {
    scene.CreateObject("a")->AddComponent<LifeRecorder>();
    scene.CreateObject("b")->AddComponent<LifeRecorder>();
    EXPECT_TRUE(g_log.empty());
  });
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.create", "b.create"}));
  scene.Frame(0.01f);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.create", "b.create", "a.start", "b.start"}));
}

// The physics step is 0.02 s, and time that does not fill a step is carried over to the next
// frame.
TEST_F(SceneTest, OneFrameRunsHooksInLoopOrder) {
  scene.Build([&] { scene.CreateObject("o")->AddComponent<Recorder>(); });
  g_log.clear();
  scene.Frame(0.02f);  // exactly one physics step
  EXPECT_EQ(g_log, (std::vector<std::string>{"o.start", "o.frame", "o.physics", "o.after"}));
  // Cleared between frames, so each comparison holds one frame; start is missing from the second
  // because it runs once.
  g_log.clear();
  scene.Frame(0.01f);  // not enough for a step
  EXPECT_EQ(g_log, (std::vector<std::string>{"o.frame", "o.after"}));
  g_log.clear();
  scene.Frame(0.05f);  // 0.01 left over + 0.05: three steps
  // Only the physics hooks are counted, as this frame also logs its frame and after-frame hooks.
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "o.physics"), 3);
}

TEST_F(SceneTest, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
  SceneObject* o = nullptr;
  scene.Build([&] {
    o = scene.CreateObject("o");
    // Switched off before the component is added, so the component arrives on an inactive object
    // and gets no hook when the build ends.
    o->SetActive(false);
    o->AddComponent<Recorder>();
  });
  scene.Frame(0.01f);
  EXPECT_TRUE(g_log.empty());
  // Creation and activation both happen inside this call, while the start waits for the next frame
  // and so lands at index 2 of the log.
  o->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"o.create", "o.activated"}));
  scene.Frame(0.01f);
  EXPECT_EQ(g_log[2], "o.start");
  g_log.clear();
  // The deactivation hook runs in the call; the frame after it adds nothing to the log.
  o->SetActive(false);
  scene.Frame(0.01f);
  EXPECT_EQ(g_log, (std::vector<std::string>{"o.deactivated"}));
}

TEST_F(SceneTest, ChildFollowsParentActivationAndFindAllSeesOnlyActive) {
  SceneObject* parent = scene.CreateObject("parent");
  SceneObject* child = scene.CreateObject("child", &parent->GetTransform());
  parent->AddComponent<LifeRecorder>();
  child->AddComponent<LifeRecorder>();
  EXPECT_EQ(scene.FindAll<LifeRecorder>().size(), 2u);
  parent->SetActive(false);
  // The child's own switch stays on while its parent is off, so switching the parent back on is
  // enough to bring the child back.
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_TRUE(scene.FindAll<LifeRecorder>().empty());
  parent->SetActive(true);
  EXPECT_EQ(scene.FindAll<LifeRecorder>().size(), 2u);
}

// The template's function fills the new object before its create hook runs, and the object is
// ready when Instantiate returns.
TEST_F(SceneTest, InstantiateRunsCreationInsideTheCallAndStartBeforeItsFirstFrame) {
  engine::Template tmpl("spawned", [](SceneObject& root) {
    root.AddComponent<LifeRecorder>();
    root.GetTransform().SetLocalScale(glm::vec3(2.0f));
  });
  scene.Frame(0.01f);
  // glm::quat takes w first, so (1, 0, 0, 0) is no rotation. The position comes from this call and
  // the scale of 2 from the template; neither overwrites the other.
  SceneObject* o = scene.Instantiate(tmpl, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(g_log, (std::vector<std::string>{"spawned.create"}));
  EXPECT_EQ(o->GetTransform().Position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(o->GetTransform().LocalScale(), glm::vec3(2.0f));
  scene.Frame(0.01f);
  EXPECT_EQ(g_log.back(), "spawned.start");
}

// Only the parent is destroyed, yet the child and its component go with it.
TEST_F(SceneTest, DestroyFinishesAtTheEndOfTheFrameAndRefsReadEmpty) {
  SceneObject* parent = scene.CreateObject("p");
  SceneObject* child = scene.CreateObject("c", &parent->GetTransform());
  child->AddComponent<LifeRecorder>();
  Ref<SceneObject> parentRef = parent;
  Ref<LifeRecorder> childComp = child->GetComponent<LifeRecorder>();
  scene.Frame(0.01f);
  // Just marks the object: the pointer and its Ref stay usable until the next Frame has finished,
  // and the child's destroyed hook has not run yet.
  scene.Destroy(parent);
  EXPECT_TRUE(parentRef);
  EXPECT_TRUE(parent->IsDestroying());
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "c.destroyed"), 0);
  scene.Frame(0.01f);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childComp);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "c.destroyed"), 1);
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

// Unlike Destroy, this does not wait for a frame: the hook has run and the Ref is empty on return,
// so the raw pointer must not be used any more.
TEST_F(SceneTest, DestroyImmediateFinishesInsideTheCall) {
  SceneObject* o = scene.CreateObject("o");
  o->AddComponent<LifeRecorder>();
  Ref<SceneObject> ref = o;
  scene.DestroyImmediate(o);
  EXPECT_FALSE(ref);
  EXPECT_EQ(g_log.back(), "o.destroyed");
}

TEST_F(SceneTest, ReparentingKeepsWorldPlacement) {
  SceneObject* a = scene.CreateObject("a");
  a->GetTransform().SetPosition({10, 0, 0});
  a->GetTransform().SetLocalScale(glm::vec3(2.0f));
  SceneObject* b = scene.CreateObject("b");
  b->GetTransform().SetPosition({12, 4, 0});
  // The world position stays, so the local one is worked out anew: (12 - 10) / 2 = 1 and (4 - 0) /
  // 2 = 2, with the parent's scale of 2 divided out.
  b->GetTransform().SetParent(&a->GetTransform());
  EXPECT_NEAR(glm::distance(b->GetTransform().Position(), glm::vec3(12, 4, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(b->GetTransform().LocalPosition(), glm::vec3(1, 2, 0)), 0.0f, 1e-5f);
  EXPECT_EQ(b->Parent(), a);
}

// Scenes need not end in the reverse order they began (a test's fixture and its own scene, a
// level change); "active" must never fall back to one already gone.
TEST(SceneActive, FallsBackToTheNewestSceneStillAlive) {
  auto first = std::make_unique<Scene>("first");
  auto second = std::make_unique<Scene>("second");
  EXPECT_EQ(Scene::Active(), second.get());
  // The older scene goes first; the newer one has to stay active.
  first.reset();
  EXPECT_EQ(Scene::Active(), second.get());
  second.reset();
  EXPECT_EQ(Scene::Active(), nullptr);

  // The other order: the newest goes first, and the older scene, still alive, takes over again.
  first = std::make_unique<Scene>("first");
  second = std::make_unique<Scene>("second");
  second.reset();
  EXPECT_EQ(Scene::Active(), first.get());
  EXPECT_EQ(engine::ActiveSceneName(), "first");
  first.reset();
  EXPECT_EQ(Scene::Active(), nullptr);
}

namespace {

/// Counts its per-frame hooks.
class Ticker : public Component {
 public:
  // Public so tests can compare them before and after a change; one Frame of 0.02 s raises each by
  // one when the component can run.
  int frames = 0, steps = 0, afters = 0;

 protected:
  void OnFrame() override { ++frames; }
  void OnPhysicsStep() override { ++steps; }
  void OnAfterFrame() override { ++afters; }
};

/// Enables `target` from its own frame hook.
class Enabler : public Component {
 public:
  Ticker* target = nullptr;

 protected:
  // Does nothing until target is set, then switches it on in every frame.
  void OnFrame() override {
    if (target) target->SetEnabled(true);
  }
};

}  // namespace

TEST_F(SceneTest, AComponentPassedOverWhileItCouldNotRunRunsAgainAsSoonAsItCan) {
  // The walks pass over what cannot run without looking at it again until something may have
  // changed that: each way of becoming able to run must be noticed.
  struct Way {
    const char* name;
    // A plain function pointer, which a lambda without captures converts to, so whatever a case
    // may touch is handed in.
    void (*wake)(SceneObject& parent, SceneObject& self, Ticker& ticker, SceneObject& activeRoot);
    // Which switches are turned off before the wait; wake must undo or get round exactly that.
    bool parentInactive, selfInactive, disabled;
  };
  const Way ways[] = {
      {"parent activated", [](SceneObject& p, SceneObject&, Ticker&, SceneObject&) { p.SetActive(true); }, true, false, false},
      {"object activated", [](SceneObject&, SceneObject& s, Ticker&, SceneObject&) { s.SetActive(true); }, false, true, false},
      {"component enabled", [](SceneObject&, SceneObject&, Ticker& t, SceneObject&) { t.SetEnabled(true); }, false, false, true},
      {"moved under an active parent",
       [](SceneObject&, SceneObject& s, Ticker&, SceneObject& root) { s.GetTransform().SetParent(&root.GetTransform()); },
       true, false, false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Scene local("ways");
    SceneObject* root = local.CreateObject("root");
    SceneObject* parent = local.CreateObject("parent");
    SceneObject* self = local.CreateObject("self", &parent->GetTransform());
    auto* ticker = self->AddComponent<Ticker>();
    // Run once while everything is active, so that creation and start are over and the later
    // counts change through frame hooks alone.
    local.Frame(0.02f);  // created and started while everything is active
    ASSERT_EQ(ticker->frames, 1);
    if (way.parentInactive) parent->SetActive(false);
    if (way.selfInactive) self->SetActive(false);
    if (way.disabled) ticker->SetEnabled(false);
    // Several frames, so the walks have had time to settle on passing the ticker over before it is
    // woken.
    for (int i = 0; i < 3; ++i) local.Frame(0.02f);
    EXPECT_EQ(ticker->frames, 1);
    // Noted here instead of written as fixed numbers, so the check below asks for exactly one more
    // of each.
    const int steps = ticker->steps, afters = ticker->afters;
    way.wake(*parent, *self, *ticker, *root);
    // The very next frame must run all three hooks; noticing the change one frame late would leave
    // frames at 1.
    local.Frame(0.02f);
    EXPECT_EQ(ticker->frames, 2);
    EXPECT_EQ(ticker->steps, steps + 1);
    EXPECT_EQ(ticker->afters, afters + 1);
  }
  // Enabled by a hook earlier in the same walk: it runs in that walk, as it always did.
  Scene local("same walk");
  // Made before the ticker, so its frame hook comes earlier in the same walk.
  auto* enabler = local.CreateObject("enabler")->AddComponent<Enabler>();
  auto* ticker = local.CreateObject("ticker")->AddComponent<Ticker>();
  local.Frame(0.02f);
  ticker->SetEnabled(false);
  local.Frame(0.02f);
  ASSERT_EQ(ticker->frames, 1);
  // Set only after a frame in which the ticker was passed over. In the next Frame the enabler runs
  // first and the ticker still gets its turn, so frames goes from 1 to 2.
  enabler->target = ticker;
  local.Frame(0.02f);
  EXPECT_EQ(ticker->frames, 2);
}

namespace {

/// Counts its frame and after-frame hooks into counters that outlive it.
class Counter : public Component {
 public:
  // Pointers to the test's own variables, since some cases destroy the component and the counts
  // are read afterwards. Both must be set before the first frame, as the hooks use them unchecked.
  int* frames = nullptr;
  int* afters = nullptr;

 protected:
  void OnFrame() override { ++*frames; }
  void OnAfterFrame() override { ++*afters; }
};

/// Runs `act` once, from its frame hook.
class Actor : public Component {
 public:
  std::function<void()> act;

 protected:
  void OnFrame() override {
    // The function is taken out before it is called, so act is already empty while it runs and the
    // next frame finds nothing to do.
    if (act) std::exchange(act, nullptr)();
  }
};

}  // namespace

// The reverse of waking up: an actor earlier in the walk takes away the counter's chance to run,
// in six different ways, and the counter must not get its hook even in that same frame.
TEST_F(SceneTest, AComponentMadeUnableToRunByAnEarlierHookIsPassedOverInTheSameWalk) {
  struct Way {
    const char* name;
    void (*act)(Scene& scene, SceneObject& parent, SceneObject& self, Counter& counter);
  };
  const Way ways[] = {
      {"component disabled", [](Scene&, SceneObject&, SceneObject&, Counter& c) { c.SetEnabled(false); }},
      {"object deactivated", [](Scene&, SceneObject&, SceneObject& s, Counter&) { s.SetActive(false); }},
      {"parent deactivated", [](Scene&, SceneObject& p, SceneObject&, Counter&) { p.SetActive(false); }},
      {"moved under an inactive object",
       [](Scene& scene, SceneObject&, SceneObject& s, Counter&) {
         SceneObject* hidden = scene.CreateObject("hidden");
         hidden->SetActive(false);
         s.GetTransform().SetParent(&hidden->GetTransform());
       }},
      {"component destroyed", [](Scene& scene, SceneObject&, SceneObject&, Counter& c) { scene.Destroy(&c); }},
      {"object destroyed at once", [](Scene& scene, SceneObject&, SceneObject& s, Counter&) { scene.DestroyImmediate(&s); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Scene local("ways");
    // Created first, because its frame hook has to come before the counter's.
    auto* actor = local.CreateObject("actor")->AddComponent<Actor>();
    SceneObject* parent = local.CreateObject("parent");
    SceneObject* self = local.CreateObject("self", &parent->GetTransform());
    int frames = 0, afters = 0;
    auto* counter = self->AddComponent<Counter>();
    counter->frames = &frames;
    counter->afters = &afters;
    local.Frame(0.02f);
    ASSERT_EQ(frames, 1);
    // Captures by reference and runs inside the next Frame, while the loop's variables are still
    // alive.
    actor->act = [&] { way.act(local, *parent, *self, *counter); };
    // The first of these frames checks the walk in which the change happens, the second that the
    // counter stays passed over.
    local.Frame(0.02f);
    local.Frame(0.02f);
    // Still the one run from before the change, for both hooks.
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(afters, 1);
  }
}

namespace {

/// On its start runs `action` (once), then records the start.
class StartAction : public Component {
 public:
  std::function<void()> action;

 protected:
  void OnStart() override {
    // The action comes before the log line, so whatever it causes is logged ahead of this
    // component's own start.
    if (auto a = std::exchange(action, nullptr)) a();
    g_log.push_back(Name() + ".start");
  }
};

/// Searched for through a second base, which sits away from the start of the component.
struct Marker {
  // Not a Component itself; lookups by this type must therefore reach it through the classes that
  // also derive from it.
  virtual ~Marker() = default;
  int mark = 0;
};
// Found as a LifeRecorder as well as a Marker, while MarkedToo is found only as a Marker and a
// Component. The tests use this difference in their counts.
class Marked : public LifeRecorder, public Marker {};
class MarkedToo : public Component, public Marker {};

}  // namespace

// Starts are queued as first, doomed, last. The first one destroys doomed and creates late, which
// joins the end of the queue that is being worked through.
TEST_F(SceneTest, StartsQueuedByStartsRunInOrderAndOneFinishedWhileWaitingNeverStarts) {
  Ref<SceneObject> doomed;
  scene.Build([&] {
    auto* first = scene.CreateObject("first")->AddComponent<StartAction>();
    first->action = [&] {
      // doomed is read when the start runs, after the build has filled it in, so it may be
      // assigned further down.
      scene.DestroyImmediate(doomed.Get());
      // Made outside a build: created at once, started in this same pass after those queued.
      scene.CreateObject("late")->AddComponent<LifeRecorder>();
    };
    doomed = scene.CreateObject("doomed");
    doomed->AddComponent<LifeRecorder>();
    scene.CreateObject("last")->AddComponent<LifeRecorder>();
  });
  g_log.clear();
  scene.Frame(0.01f);
  // There is no "doomed.start": it was finished before its turn. "first.start" comes after two
  // other entries because StartAction logs when its action is done.
  EXPECT_EQ(g_log, (std::vector<std::string>{"doomed.destroyed", "late.create", "first.start", "last.start", "late.start"}));
}

// Searches again after each change, so a remembered result that was not brought up to date would
// give a missing, leftover or misplaced mark.
TEST_F(SceneTest, FindAllFollowsComponentsThatComeAndGoAcrossKinds) {
  const auto marks = [&] {
    std::vector<int> out;
    for (Marker* m : scene.FindAll<Marker>()) out.push_back(m->mark);
    return out;
  };
  const auto add = [&](bool second, int mark) {
    SceneObject* o = scene.CreateObject("m" + std::to_string(mark));
    // The cast gives both branches the common type Marker*; it also shifts the pointer from the
    // component to its Marker part.
    Marker* m = second ? static_cast<Marker*>(o->AddComponent<MarkedToo>()) : o->AddComponent<Marked>();
    m->mark = mark;
    return o;
  };
  add(false, 1);
  // A component that is no Marker, set between two that are, so that places in the scene's list
  // and places in the result differ.
  scene.CreateObject("plain")->AddComponent<LifeRecorder>();
  SceneObject* two = add(true, 2);
  EXPECT_EQ(marks(), (std::vector<int>{1, 2}));
  add(false, 3);  // comes after the last search: added to its end
  EXPECT_EQ(marks(), (std::vector<int>{1, 2, 3}));
  scene.DestroyImmediate(two);
  EXPECT_EQ(marks(), (std::vector<int>{1, 3}));
  scene.Frame(0.01f);  // the scene's lists compacted: places after the finished one move
  add(true, 4);
  EXPECT_EQ(marks(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(scene.FindAll<MarkedToo>().size(), 1u);
  EXPECT_EQ(scene.FindAll<LifeRecorder>().size(), 3u);  // two Marked and the plain one
}

// Lookups by kind keep what they learnt per scene: two scenes number the same kinds in another order.
TEST_F(SceneTest, GetComponentFindsKindsThroughEveryBaseInScenesThatNumberKindsApart) {
  Scene other{"Other"};
  // The order of adding decides which kind the scene meets first, so the two scenes learn the same
  // kinds in opposite order.
  const auto fill = [](Scene& s, bool markedFirst) {
    SceneObject* o = s.CreateObject("o");
    if (markedFirst) o->AddComponent<Marked>()->mark = 1;
    o->AddComponent<MarkedToo>()->mark = 2;
    if (!markedFirst) o->AddComponent<Marked>()->mark = 1;
    o->AddComponent<Recorder>();
    return o;
  };
  for (int pass = 0; pass < 2; ++pass) {  // the second pass reads what the first one learnt
    for (auto [s, markedFirst] : {std::pair<Scene*, bool>{&scene, true}, {&other, false}}) {
      // On the second pass nothing is added; the object made in the first pass is looked up again.
      SceneObject* o = pass == 0 ? fill(*s, markedFirst) : s->AllObjects().front();
      std::vector<int> marks;
      for (Marker* m : o->GetComponents<Marker>()) marks.push_back(m->mark);
      // Results come in the order of adding, and the single lookup below returns the first of
      // them.
      EXPECT_EQ(marks, markedFirst ? (std::vector<int>{1, 2}) : (std::vector<int>{2, 1}));
      EXPECT_EQ(o->GetComponent<Marker>()->mark, markedFirst ? 1 : 2);
      EXPECT_EQ(o->GetComponent<MarkedToo>()->mark, 2);
      EXPECT_EQ(static_cast<Marker*>(o->GetComponent<Marked>())->mark, 1);
      EXPECT_EQ(o->GetComponents<LifeRecorder>().size(), 1u);  // Marked; Recorder is no LifeRecorder
      EXPECT_EQ(o->GetComponents<Component>().size(), 3u);
      // A type that no component has anything to do with gives a null pointer.
      EXPECT_EQ(o->GetComponent<SceneTest>(), nullptr);
    }
  }
}

// A build waits to create its components; one destroyed meanwhile is never created, and a frame
// that compacts the scene's lists before the build ends moves the waiting ones along.
TEST_F(SceneTest, ABuildCreatesWhatIsLeftOfItAfterDestructionsAndACompactingFrame) {
  // Made outside a build, so it is created at once, but its start is still waiting and runs in the
  // frame inside the build below.
  scene.CreateObject("old")->AddComponent<LifeRecorder>();
  SceneObject* gone = scene.CreateObject("gone");
  gone->AddComponent<LifeRecorder>();
  // Left pending: the object still gets its start in the next frame and is finished at the end of
  // it.
  scene.Destroy(gone);
  g_log.clear();
  Ref<Component> early;
  scene.Build([&] {
    SceneObject* doomed = scene.CreateObject("doomed");
    doomed->AddComponent<LifeRecorder>();
    early = scene.CreateObject("kept")->AddComponent<LifeRecorder>();
    // Not created yet, so it goes without a trace: no create, no start and no destroyed entry.
    scene.DestroyImmediate(doomed);
    scene.Frame(0.01f);  // finishes "gone" and compacts: "kept" moves down the list
    scene.CreateObject("late")->AddComponent<LifeRecorder>();
    // The frame inside the build runs neither a create nor a start for "kept", which still waits
    // for the build to end.
    EXPECT_EQ(g_log, (std::vector<std::string>{"old.start", "gone.start", "gone.destroyed"}));
    g_log.clear();
  });
  EXPECT_EQ(g_log, (std::vector<std::string>{"kept.create", "late.create"}));
  EXPECT_TRUE(early);
  // Reaches the owning object through the component; destroying it takes the component along and
  // empties the Ref.
  scene.DestroyImmediate(&early->Object());
  EXPECT_FALSE(early) << "a Ref taken before its target was first asked for still sees it go";
  // Get gives null by now, and a Ref made from null is simply empty.
  const Ref<Component> after = early.Get();
  EXPECT_FALSE(after);
}

/// On deactivation, destroys what it was given at once.
class Destroyer : public Component {
 public:
  // Taken out before it runs, so it is carried out at most once.
  std::function<void()> onDeactivated;

 protected:
  void OnDeactivated() override {
    g_log.push_back(Name() + ".deactivated");
    if (auto f = std::exchange(onDeactivated, nullptr)) f();
  }
};

// A deactivation walks what the object had when it began: what a hook destroys on the way gets
// its destruction hooks once and nothing after them.
TEST_F(SceneTest, ADeactivationPassesOverWhatItsHooksDestroyOnTheWay) {
  SceneObject* parent = scene.CreateObject("p");
  auto* destroyer = parent->AddComponent<Destroyer>();
  auto* sibling = parent->AddComponent<LifeRecorder>();
  // Added before doomed, yet logged after it: doomed is finished inside the parent's hook, before
  // the walk reaches the children.
  SceneObject* kept = scene.CreateObject("kept", &parent->GetTransform());
  kept->AddComponent<Recorder>();
  SceneObject* doomed = scene.CreateObject("doomed", &parent->GetTransform());
  doomed->AddComponent<Recorder>();
  scene.Frame(0.01f);
  // Runs in the middle of the parent's deactivation and removes one component of the parent and
  // one child that the walk has still to reach.
  destroyer->onDeactivated = [&] {
    scene.DestroyImmediate(sibling);
    scene.DestroyImmediate(doomed);
  };
  g_log.clear();
  parent->SetActive(false);
  // "p.destroyed" is the sibling, which logs under the parent's name. The doomed child was still
  // active, so it is deactivated first and then destroyed, and the walk does not deactivate it a
  // second time.
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.deactivated", "p.destroyed", "doomed.deactivated", "doomed.destroyed",
                                             "kept.deactivated"}));
  // The destroyer is what remains on the parent, and kept is the one child left.
  EXPECT_EQ(parent->Components().size(), 1u);
  EXPECT_EQ(parent->GetTransform().Children().size(), 1u);
}
