// The planet: a subdivided icosahedron whose dual is baked into tile objects or one combined mesh.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/Material.h"
#include "planet/MeshTriangle.h"
#include "planet/TileColliderType.h"

class NavigationManager;
class Tile;
class TileLayout;

class Hexsphere : public engine::Component {
 public:
  /// Every planet that has started, in start order; never shrinks.
  static std::vector<engine::Ref<Hexsphere>> planetInstances;
  /// The id the next starting planet receives.
  static int Planet_ID;

  int planetID = 0;
  bool generateOnPlay = false;
  bool GenerateAsSingleMesh = false;
  /// Tiles face inwards.
  bool Invert = false;
  engine::Ref<NavigationManager> navManager;
  bool GenerateTileColliders = false;
  int TileCount = 0;
  /// Subdivision passes; the build clamps it into 0..5.
  int detailLevel = 0;
  /// Material per tile group; element 0 also dresses a single-mesh planet.
  std::vector<std::shared_ptr<engine::Material>> GroupMaterials;
  float planetScale = 1.0f;
  std::vector<engine::Ref<Tile>> tiles;
  bool tilesGenerated = false;
  ::TileColliderType TileColliderType = ::TileColliderType::Mesh;

  /// Builds the tiles (or the single mesh) at the origin and puts the planet back where it was.
  void BuildPlanet();
  /// Makes one tile object for the subdivided vertex at center from the triangles around it.
  Tile* CreateTile(int indexTile, const glm::vec3& center, std::span<const MeshTriangle* const> adjacentTris);
  /// Scales the planet object uniformly and remembers the factor.
  void setWorldScale(float scale);
  /// Destroys the tile objects and forgets the build.
  void deleteTiles();
  /// Repaints the tiles with random regions, heights and walkability.
  void generateRandomRegions();

  /// Positions of the subdivided mesh after the last build.
  const std::vector<glm::vec3>& Vectors() const { return vectors; }
  /// Triangle list of the subdivided mesh after the last build.
  const std::vector<int>& Indices() const { return indices; }

 protected:
  void OnStart() override;

 private:
  struct Corners;
  /// The tiles' layer, registered (for one build: the layer table can be reset between scenes).
  static int TilesLayer();
  Tile* CreateTile(int indexTile, const glm::vec3& center, const Corners& corners, int tilesLayer);
  void GenerateTileSubMesh(const Corners& corners, std::vector<glm::vec3>& verts, std::vector<int>& tris,
                           std::vector<glm::vec3>& normals, engine::Transform& pivot);
  void GenerateTileSubMesh(const glm::vec3& faceVertex, std::span<const MeshTriangle* const> adjacentTris,
                           std::vector<glm::vec3>& verts, std::vector<int>& tris, std::vector<glm::vec3>& normals,
                           engine::Transform& pivot);

  std::vector<glm::vec3> vectors;
  std::vector<int> indices;
};
