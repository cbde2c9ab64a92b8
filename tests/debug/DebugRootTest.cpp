// Development-only objects grouped under the debug root never take part in play.
#include "debug/DebugRoot.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"

namespace {

class Hooks : public engine::Component {
 public:
  static inline int starts = 0, frames = 0;

 protected:
  void OnStart() override { ++starts; }
  void OnFrame() override { ++frames; }
};

TEST(DebugRoot, RemovesItselfAndItsChildrenWhenTheSceneLoads) {
  Hooks::starts = Hooks::frames = 0;  // the counters outlive a run (--gtest_repeat)
  engine::Scene scene("Level_1");
  scene.Build([&] {
    engine::SceneObject* root = scene.CreateObject("Debug");
    root->AddComponent<DebugRoot>();
    engine::SceneObject* child = scene.CreateObject("Cheats", &root->GetTransform());
    child->AddComponent<Hooks>();
    scene.CreateObject("Player")->AddComponent<Hooks>();
  });
  scene.Frame(0.1f);
  scene.Frame(0.1f);
  EXPECT_EQ(scene.Find("Debug"), nullptr);
  EXPECT_EQ(scene.Find("Cheats"), nullptr);
  EXPECT_NE(scene.Find("Player"), nullptr);
  EXPECT_EQ(Hooks::starts, 1);  // the player's only
  EXPECT_EQ(Hooks::frames, 2);
}

}  // namespace
