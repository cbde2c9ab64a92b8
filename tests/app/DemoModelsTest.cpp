// The demo's models headless: none is made, and the first ask for one (its shape or its drawing
// data) makes it whole, once for every part that shares it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/LevelLoader.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "planet/Hexsphere.h"

TEST(DemoModels, HeadlessNoModelIsMadeAndTheFirstAskMakesItWholeOnce) {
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

  // Every model part, inactive ones (tools not in hand) too, by the mesh its kind shares. A model
  // drawn earlier in this process (by another test) is made already.
  std::map<const engine::Mesh*, std::vector<engine::MeshFilter*>> models;
  std::vector<std::string> names;
  for (engine::SceneObject* object : scene.AllObjects()) {
    auto* filter = object->GetComponent<engine::MeshFilter>();
    if (!filter || !filter->Held() || object->Name().rfind("Tile_", 0) == 0) continue;  // tiles: their own way
    if (filter->FinishPending()) {
      EXPECT_TRUE(filter->Held()->vertices.empty()) << object->Name() << " was made headless";
    } else if (filter->Held()->colors.empty()) {
      continue;  // not a model
    }
    models[filter->Held()].push_back(filter);
    names.push_back(object->Name());
  }
  for (const char* part : {"Sawmill model", "Scientist model", "Body", "Left arm", "Right leg", "Model"})
    EXPECT_NE(std::find(names.begin(), names.end(), part), names.end()) << part << " is missing";
  ASSERT_GE(models.size(), 8u);

  for (auto& [held, filters] : models) {
    SCOPED_TRACE(filters.front()->Object().Name());
    // Its shape alone (what bounds and hit tests read) makes it whole.
    const engine::Mesh& mesh = *filters.front()->Shape();
    EXPECT_EQ(&mesh, held);
    const std::size_t corners = mesh.vertices.size();
    ASSERT_GT(corners, 0u);
    for (engine::MeshFilter* filter : filters) {
      const std::uint64_t version = mesh.Version();
      EXPECT_EQ(filter->GetMesh().get(), held);
      EXPECT_EQ(mesh.Version(), version) << "made once for all " << filters.size() << " parts";
      EXPECT_EQ(mesh.vertices.size(), corners);
    }
    EXPECT_EQ(mesh.normals.size(), corners);
    EXPECT_EQ(mesh.colors.size(), corners);
    EXPECT_EQ(mesh.triangles.size(), corners);
    EXPECT_GT(mesh.bounds.extents.y, 0.0f);
    engine::Mesh whole = mesh;
    whole.RecalculateBounds();
    EXPECT_EQ(whole.bounds.center, mesh.bounds.center);
    EXPECT_EQ(whole.bounds.extents, mesh.bounds.extents);
    const engine::Bounds world = filters.front()->GetComponent<engine::MeshRenderer>()->WorldBounds();
    EXPECT_GT(world.extents.y, 0.0f);
  }
}
