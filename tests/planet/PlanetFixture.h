// A scene with one planet object, built at a chosen detail level.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/visual/Material.h"
#include "engine/visual/MeshFilter.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"

class PlanetFixture : public ::testing::Test {
 protected:
  void SetUp() override { Hexsphere::planetInstances.clear(); }

  /// A planet with `materials` group materials named "m0", "m1", ...
  Hexsphere* MakePlanet(int detailLevel, int materials = 6, const std::string& name = "Planet") {
    engine::SceneObject* object = scene.CreateObject(name);
    auto* planet = object->AddComponent<Hexsphere>();
    planet->detailLevel = detailLevel;
    for (int i = 0; i < materials; ++i)
      planet->GroupMaterials.push_back(std::make_shared<engine::Material>("m" + std::to_string(i)));
    return planet;
  }
  Hexsphere* BuildPlanet(int detailLevel, int materials = 6) {
    Hexsphere* planet = MakePlanet(detailLevel, materials);
    planet->BuildPlanet();
    return planet;
  }

  static Tile* At(Hexsphere* planet, std::size_t i) { return planet->tiles.at(i).Get(); }
  static engine::Mesh& MeshOf(Tile* tile) { return *tile->GetComponent<engine::MeshFilter>()->GetMesh(); }
  /// The first hexagon or pentagon of a planet.
  static Tile* FirstTile(Hexsphere* planet, bool hexagon) {
    for (auto& t : planet->tiles)
      if (t->isHexagon == hexagon) return t.Get();
    return nullptr;
  }

  engine::Scene scene{"PlanetTest"};
};
