// The demo's models headless: built with their bounds only, and made in full, once per shared
// mesh, the first time anything asks for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/LevelLoader.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/MeshFilter.h"
#include "planet/Hexsphere.h"

TEST(DemoModels, HeadlessTheModelsHoldOnlyTheirBoundsAndFirstUseMakesThemWhole) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  struct Back {
    ~Back() {
      engine::Log::SetMinimumLevel(engine::LogLevel::Info);
      engine::SetPrefs(nullptr);
    }
  } back;
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  const LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  Hexsphere::planetInstances.clear();
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  engine::Scene scene(level.sceneName);
  BuildLevel(scene, level);
  for (int frame = 0; frame < 30; ++frame) scene.Frame(1.0f / 60.0f);

  // Every model part, inactive ones (tools not in hand) too, by the mesh its kind shares.
  std::map<const engine::Mesh*, std::vector<engine::MeshFilter*>> models;
  std::vector<std::string> names;
  for (engine::SceneObject* object : scene.AllObjects()) {
    auto* filter = object->GetComponent<engine::MeshFilter>();
    if (!filter || !filter->Shape() || object->Name().rfind("Tile_", 0) == 0) continue;  // tiles: their own way
    if (filter->FinishPending()) {
      EXPECT_TRUE(filter->Shape()->vertices.empty()) << object->Name() << " was made headless";
    } else if (filter->Shape()->colors.empty()) {
      continue;  // not a model (a model drawn earlier in this process is made already)
    }
    models[filter->Shape().get()].push_back(filter);
    names.push_back(object->Name());
  }
  for (const char* part : {"Sawmill model", "Scientist model", "Body", "Left arm", "Right leg", "Model"})
    EXPECT_NE(std::find(names.begin(), names.end(), part), names.end()) << part << " is missing";
  ASSERT_GE(models.size(), 8u);

  for (auto& [shape, filters] : models) {
    const engine::Bounds bounds = shape->bounds;
    EXPECT_GT(bounds.extents.y, 0.0f) << filters.front()->Object().Name();
    std::size_t corners = 0;
    for (engine::MeshFilter* filter : filters) {
      const engine::Mesh& mesh = *filter->GetMesh();
      EXPECT_EQ(&mesh, shape);
      if (corners == 0) corners = mesh.vertices.size();
      EXPECT_EQ(mesh.vertices.size(), corners) << "made once for all " << filters.size() << " parts";
    }
    SCOPED_TRACE(filters.front()->Object().Name());
    ASSERT_GT(corners, 0u);
    EXPECT_EQ(shape->normals.size(), corners);
    EXPECT_EQ(shape->colors.size(), corners);
    EXPECT_EQ(shape->triangles.size(), corners);
    engine::Mesh whole = *shape;
    whole.RecalculateBounds();
    EXPECT_EQ(whole.bounds.center, bounds.center);
    EXPECT_EQ(whole.bounds.extents, bounds.extents);
  }
}
