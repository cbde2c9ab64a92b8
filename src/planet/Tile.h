// One tile of the planet: its neighbours, group and walking cost, and its mesh, which it can raise
// into a column with side walls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/Color.h"
#include "engine/visual/Material.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "planet/TileDisplayOptions.h"

class Hexsphere;
class NavigationManager;

class Tile : public engine::Component {
 public:
  /// The id the next initialised tile receives; process-wide.
  static int ID;
  /// Bumped whenever a tile goes away or a planet hands out neighbour lists (path search caches).
  static std::uint64_t graphVersion;
  /// Builds every side wall, also those no one can see (the older, heavier meshes; for comparing).
  static bool keepHiddenWalls;
  /// Raised with the tile when the pointer presses a tile's collider.
  static engine::Event<Tile*> OnTileClickedAction;

  ~Tile() override;

  engine::Ref<Hexsphere> parentPlanet;
  /// The 5 or 6 adjacent tiles, in the planet's discovery order.
  std::vector<engine::Ref<Tile>> neighborTiles;
  /// Bumped whenever a tile's navigable or pathCost changes (path searches keep copies of them).
  static inline std::uint64_t walkValuesVersion = 0;
  /// Reads as a plain value; a write that changes it bumps walkValuesVersion.
  template <class T>
  class WalkValue {
   public:
    explicit WalkValue(T value) : value_(value) {}
    WalkValue(const WalkValue&) = default;
    WalkValue& operator=(const WalkValue& other) { return *this = other.value_; }
    WalkValue& operator=(T value) {
      if (value != value_) {
        value_ = value;
        ++walkValuesVersion;
      }
      return *this;
    }
    operator T() const { return value_; }  // NOLINT: reads as the value on purpose

   private:
    T value_;
  };

  WalkValue<bool> navigable{true};
  /// Cost of entering this tile on a path.
  WalkValue<int> pathCost{1};
  int GroupID = 0;
  int InitID = 0;
  int range = 0;
  int id = 0;
  engine::Ref<engine::MeshRenderer> tileRenderer;
  /// How far the top face has been raised, in planet units.
  float ExtrudedHeight = 0.0f;
  bool isHexagon = false;
  bool IsInverted = false;
  std::vector<engine::Ref<engine::SceneObject>> PlacedObjects;
  TileDisplayOptions InfoDisplayOption = TileDisplayOptions::None;

  /// World-space middle of the top face at the current height.
  glm::vec3 FaceCenter() const;
  /// World-space centre of the renderer's bounding box (the object's position without a renderer).
  glm::vec3 center() const;
  glm::vec3 centerRenderer() const { return center(); }

  /// Takes the renderer and the next tile id; the planet calls it once per new tile.
  void Initialize();
  void SetExtrusionHeight(float height);
  /// Raises the top face by heightDelta planet units; the first call also builds the side walls.
  void Extrude(float heightDelta);
  /// Texture coordinates of an extruded hexagon (30) or pentagon (25).
  static const std::vector<glm::vec2>& generateHexUvs();
  static const std::vector<glm::vec2>& generatePentUvs();
  /// Texture coordinates of a flat tile with n corners (a circle's, reversed).
  static const std::vector<glm::vec2>& generateFlatUvs(std::size_t n);
  /// Leaves the mesh's normals and texture coordinates to its first use through the filter:
  /// a headless run never makes them.
  void LeaveDrawingData();

  /// Stores the group; a group with a planet material also takes that material.
  void SetGroupID(int groupId);
  void SetInitID(int initId) { InitID = initId; }
  void SetRange(int rangey) { range = rangey; }
  /// Makes mat the tile's own material and shows it.
  void SetMaterial(std::shared_ptr<engine::Material> mat);
  /// Shows a copy of the current material in colour col; the tile's own material is kept.
  void SetColor(const engine::Color& col);
  /// Shows the own material brightened by the highlight colour, or the own material again.
  void SetHighlight(bool hilighted);

  /// Stands obj upright on the top face and makes it a child of the tile.
  void placeObject(engine::SceneObject* obj);
  void DeleteLastPlacedObject();
  void DeletePlacedObjects();

  /// Remembers the current mesh's vertices, triangles and texture coordinates.
  void SaveMeshData();
  /// Rebuilds the mesh from the remembered data, only when the object has no mesh.
  void RestoreMesh();

  int getID() const { return id; }
  /// This tile and every tile reachable from it through neighbours of its group, in visiting order.
  std::vector<Tile*> GetConnectedGroup();
  /// Path-drawing demonstration: the first call selects, the second draws the path between them.
  void pathfindingDrawDemo();

 protected:
  void OnCreate() override;
  void OnDestroyed() override;
  void OnPointerPress() override;

 public:
  /// Gives the mesh collider (if any) the tile's current shape: a solid prism under the top face.
  void UpdateCollider();
  /// How far (in heights) the solid prism reaches under the planet's surface.
  static constexpr float kSolidDepth = 0.05f;

 private:
  friend class NavigationManager;

  /// p (tile-local) moved along the planet radius through it by heightDelta planet units.
  glm::vec3 RaiseVertex(const glm::vec3& p, float heightDelta) const;
  void FirstExtrusion(float heightDelta);
  void LaterExtrusion(float heightDelta);
  void MeshChanged();
  /// The top fan and the side walls that can be seen: where the neighbour across a side stands
  /// nearer the surface than this tile's top (or on its far side), not where it is as high or higher.
  std::vector<int> VisibleTriangles();
  /// VisibleTriangles() once the tile is created; in a scene build the top alone, the walls to follow.
  std::vector<int> BuildTimeTriangles();
  /// Rebuilds the triangles after this tile's or a neighbour's height changed; true when they did.
  bool RefreshWalls();
  /// Gives the mesh its triangles; a top without walls over the ground casts no shadow.
  void SetDrawnTriangles(engine::Mesh& mesh, std::vector<int> triangles) const;
  /// Flat normals: the top's for its corners, each side's for its four.
  void SetDrawnNormals(engine::Mesh& mesh) const;
  /// The drawing parts of a tile's mesh, from its shape (owner is the tile).
  static void MakeDrawingData(const void* owner, engine::Mesh& mesh);
  void RefreshNeighbours();
  /// Corners of the top face (the mesh's, once extruded).
  int SideCount() const;
  /// The neighbour across side k (between corners k and k+1), or null.
  const Tile* AcrossSide(int k);

  /// A fresh mark for graph walks, so visited tests need no set.
  static std::uint64_t NextSearchPass();
  engine::MeshFilter* Filter() const;
  mutable engine::Ref<engine::MeshFilter> filter_;

  static engine::Ref<Tile> selectedTile;
  bool hasBeenExtruded = false;
  // A tile made in a scene build is created when the build ends: until then its collider and its
  // walls are worked out once, as it is created, instead of at each height change of it and of its
  // neighbours while the level sets them.
  bool tileCreated_ = false;
  bool colliderStale_ = false;
  bool wallsStale_ = false;
  std::array<int, 6> across_{};            // per side, an index into neighborTiles or -1
  std::uint64_t acrossFor_ = ~0ull;        // the graph version `across_` was worked out for
  std::shared_ptr<engine::Material> TileMaterial;
  static constexpr engine::Color HilightColor{0.2f, 0.2f, 0.2f, 0.5f};
  /// What SaveMeshData kept; few tiles ever have it.
  struct SavedMesh {
    std::vector<glm::vec3> Vertices;
    std::vector<glm::vec2> UVs;
    std::vector<int> Triangles;
  };
  std::unique_ptr<SavedMesh> saved_;

  std::uint64_t visitPass_ = 0;   // the walk that last visited this tile
  std::uint64_t searchPass_ = 0;  // the path search that last gave this tile a slot
  int searchSlot_ = 0;            // its place in that search
};
