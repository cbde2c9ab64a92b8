#include "engine/events/Registry.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"

namespace {

using engine::Registry;
using engine::Scene;
using engine::SceneObject;

/// What a search of the scene returned, less the disabled ones (every reader skipped those).
template <class T>
std::vector<T*> Searched(const Scene& scene) {
  std::vector<T*> out;
  for (T* c : scene.FindAll<T>())
    if (c->Enabled()) out.push_back(c);
  return out;
}

SceneObject* Make(Scene& scene, int n, SceneObject* parent = nullptr) {
  SceneObject* o = scene.CreateObject("o" + std::to_string(n), parent ? &parent->GetTransform() : nullptr);
  o->AddComponent<engine::SpriteRenderer>();
  if (n % 2 == 0) o->AddComponent<engine::TextLabel>();
  return o;
}

}  // namespace

// Whatever activates, deactivates, moves, enables or destroys components, the registries hold
// exactly what a search of the scene would find, in the same order.
TEST(Registry, HoldsWhatASearchFindsInSceneOrderThroughEveryChangeOfActivation) {
  Scene scene;
  int made = 0;
  scene.Build([&] {
    for (int i = 0; i < 4; ++i) {
      SceneObject* root = Make(scene, made++);
      SceneObject* middle = Make(scene, made++, root);
      Make(scene, made++, middle);
    }
  });
  std::mt19937 random(7);
  auto pick = [&](const std::vector<SceneObject*>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  std::vector<std::string> done;
  for (int step = 0; step < 600; ++step) {
    std::vector<SceneObject*> all = scene.AllObjects();
    if (all.size() < 6) all.push_back(Make(scene, made++));  // a destroyed root takes its subtree along
    SceneObject* o = pick(all);
    switch (std::uniform_int_distribution<int>(0, 8)(random)) {
      case 0:
      case 1: o->SetActive(!o->ActiveSelf()); done.push_back("active " + o->Name()); break;
      case 2:
        if (auto* s = o->GetComponent<engine::SpriteRenderer>()) s->SetEnabled(!s->Enabled());
        done.push_back("enable " + o->Name());
        break;
      case 3: {
        SceneObject* to = pick(all);
        if (to == o || to->GetTransform().IsChildOf(o->GetTransform())) to = nullptr;
        o->GetTransform().SetParent(to ? &to->GetTransform() : nullptr);
        done.push_back("parent " + o->Name());
        break;
      }
      case 4:
        scene.Destroy(o);  // hidden at once, gone at the end of the frame
        done.push_back("destroy " + o->Name());
        break;
      case 5:
        if (auto* t = o->GetComponent<engine::TextLabel>()) scene.DestroyImmediate(t);
        done.push_back("remove text " + o->Name());
        break;
      case 6:
        // Added during play (creation hooks at once) and as a load (held back to its end).
        if (random() % 2) Make(scene, made++, random() % 2 ? o : nullptr);
        else scene.Build([&] {
            SceneObject* middle = Make(scene, made++, o);
            Make(scene, made++, middle);
          });
        done.push_back("add under " + o->Name());
        break;
      default: scene.Frame(0.02f); done.push_back("frame"); break;
    }
    ASSERT_EQ(Registry<engine::SpriteRenderer>::Of(scene).Live(), Searched<engine::SpriteRenderer>(scene))
        << "after " << done.back() << " (step " << step << ")";
    ASSERT_EQ(Registry<engine::TextLabel>::Of(scene).Live(), Searched<engine::TextLabel>(scene))
        << "after " << done.back() << " (step " << step << ")";
  }
}
