/*
 * Builds a planet of hexagonal and pentagonal tiles and paints random regions on it. A subdivided
 * icosahedron is pushed out to the unit sphere, and TileLayout gives the triangles around each
 * vertex; their incentres become the corners of that vertex's tile. The tiles are either separate
 * objects linked to their neighbours or faces of one common mesh. OnStart numbers the planet,
 * builds it when asked to and passes the tiles to the navigation manager. Region painting walks
 * the neighbour links, so it needs a planet built of separate tiles.
 */
#include "planet/Hexsphere.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/visual/Mesh.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "planet/ClockwiseComparer.h"
#include "planet/Geometry.h"
#include "planet/NavigationManager.h"
#include "planet/Tile.h"
#include "planet/TileLayout.h"

std::vector<engine::Ref<Hexsphere>> Hexsphere::planetInstances;
int Hexsphere::Planet_ID = 0;

namespace {

constexpr std::size_t kMaxCorners = 6;

}  // namespace

/// The incentres around one vertex, their sum and their mean.
struct Hexsphere::Corners {
  std::array<glm::vec3, kMaxCorners> points{};
  std::size_t count = 0;
  glm::vec3 sum{0.0f};
  glm::vec3 centre{0.0f};

  template <class IncentreOf>
  Corners(std::span<const MeshTriangle* const> triangles, IncentreOf&& incentreOf) {
    // Triangles beyond the sixth are ignored. At least one is needed, since the mean divides by
    // the count.
    count = std::min(triangles.size(), kMaxCorners);
    for (std::size_t i = 0; i < count; ++i) {
      points[i] = incentreOf(triangles[i]);
      sum += points[i];
    }
    centre = sum / static_cast<float>(count);
  }
};

namespace {
// Used when a caller brings its own triangles; BuildPlanet reads the incentres already held by its
// layout instead.
glm::vec3 OwnIncentre(const MeshTriangle* t) { return t->GetIncenter(); }
}  // namespace

void Hexsphere::OnStart() {
  planetID = Planet_ID++;
  planetInstances.emplace_back(this);
  // A planet whose tiles were generated earlier is not built again, but its tiles still go to the
  // navigation manager below.
  if (generateOnPlay && !tilesGenerated) BuildPlanet();
  if (navManager) navManager->setWorldTiles(tiles);
}

void Hexsphere::BuildPlanet() {
  engine::Transform& self = GetTransform();
  const glm::vec3 keptPosition = self.Position();
  const glm::quat keptRotation = self.Rotation();
  // The build runs at the origin without rotation, because tile directions are worked out by
  // subtracting the planet's position from planet-local points. The kept pose is put back at the
  // end; the scale is left alone throughout.
  self.SetPositionAndRotation(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

  vectors.clear();
  indices.clear();
  // Each level multiplies the triangles by four: level 0 has 12 vertices, level 3 has 642 and
  // level 5 has 10242, with one tile for each.
  detailLevel = std::clamp(detailLevel, 0, 5);
  Geometry::Icosahedron(vectors, indices);
  for (int i = 0; i < detailLevel; ++i) Geometry::Subdivide(vectors, indices, true);
  // Midpoints lie inside the sphere until they are scaled to length 1. This happens once, after
  // the last subdivision, so every pass splits flat faces. A zero vector stays zero instead of
  // being divided by its length.
  for (glm::vec3& v : vectors) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    v = length > 0.0f ? v / length : glm::vec3(0.0f);
  }

  TileLayout layout;
  layout.Build(vectors, indices);
  const auto cached = [&layout](const MeshTriangle* t) { return layout.Incentre(t); };

  if (!GenerateAsSingleMesh) {
    tiles.clear();
    tiles.reserve(static_cast<std::size_t>(layout.Count()));
    const int tilesLayer = TilesLayer();
    for (int entry = 0; entry < layout.Count(); ++entry)
      tiles.emplace_back(CreateTile(entry, layout.Position(entry), Corners(layout.Triangles(entry), cached), tilesLayer));
    // A second pass, because a tile's neighbours may have higher entry numbers and must exist
    // before they can be linked.
    for (int entry = 0; entry < layout.Count(); ++entry) {
      Tile* tile = tiles[static_cast<std::size_t>(entry)].Get();
      tile->neighborTiles.clear();
      tile->neighborTiles.reserve(layout.Neighbors(entry).size());
      for (int other : layout.Neighbors(entry)) tile->neighborTiles.push_back(tiles[static_cast<std::size_t>(other)]);
    }
    // Raised once per build, when all neighbour lists are complete.
    ++Tile::graphVersion;
    tilesGenerated = true;
    TileCount = static_cast<int>(tiles.size());
    if (navManager) navManager->setWorldTiles(tiles);
  } else {
    // An existing filter or renderer is reused, and the first group material is set only on a
    // renderer added here.
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter) filter = Object().AddComponent<engine::MeshFilter>();
    if (!GetComponent<engine::MeshRenderer>()) {
      auto* renderer = Object().AddComponent<engine::MeshRenderer>();
      if (!GroupMaterials.empty()) renderer->SetSharedMaterial(GroupMaterials[0]);
    }
    std::vector<glm::vec3> verts;
    std::vector<int> tris;
    std::vector<glm::vec3> normals;
    // Room for the largest case: six corners and four triangles, that is 12 indices, per tile.
    verts.reserve(static_cast<std::size_t>(layout.Count()) * kMaxCorners);
    normals.reserve(verts.capacity());
    tris.reserve(static_cast<std::size_t>(layout.Count()) * 12);
    // One helper object is moved from tile to tile as a local frame for sorting corners, and
    // removed once the mesh is done.
    engine::SceneObject* pivot = GetScene().CreateObject("Pivot", &self);
    for (int entry = 0; entry < layout.Count(); ++entry)
      GenerateTileSubMesh(Corners(layout.Triangles(entry), cached), verts, tris, normals, pivot->GetTransform());
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->vertices = std::move(verts);
    mesh->triangles = std::move(tris);
    mesh->normals = std::move(normals);
    mesh->RecalculateBounds();
    filter->SetMesh(std::move(mesh));
    GetScene().DestroyImmediate(pivot);
  }

  // Also reached in single-mesh mode, so both ways of building give the planet its pose back.
  self.SetPositionAndRotation(keptPosition, keptRotation);
}

Tile* Hexsphere::CreateTile(int indexTile, const glm::vec3& center, std::span<const MeshTriangle* const> adjacentTris) {
  return CreateTile(indexTile, center, Corners(adjacentTris, OwnIncentre), TilesLayer());
}

int Hexsphere::TilesLayer() {
  // Not cached: the layer table can be reset between scenes.
  const int tilesLayer = engine::Layers::Register("Tiles");
  // Zones stand on the ground all the time and no handler reacts to a tile: spare the tests.
  engine::Layers::SetSeenByTriggers(tilesLayer, false);
  return tilesLayer;
}

Tile* Hexsphere::CreateTile(int indexTile, const glm::vec3& center, const Corners& corners, int tilesLayer) {
  engine::Transform& self = GetTransform();
  engine::SceneObject* object = GetScene().CreateObject("Tile_" + std::to_string(indexTile), &self);
  object->SetLayer(tilesLayer);
  object->SetTag("Tile");
  auto* filter = object->AddComponent<engine::MeshFilter>();
  auto* renderer = object->AddComponent<engine::MeshRenderer>();
  engine::Transform& t = object->GetTransform();

  (void)center;  // the mean of the corners is where the tile stands
  const std::size_t n = corners.count;
  t.SetLocalPosition(corners.centre);
  // The tile is turned towards its first corner, with its up along the sum of the corners, which
  // points away from the planet's centre. Only the direction of that sum matters, so it is not
  // divided by the count.
  const glm::vec3 forward = corners.points[0] - corners.centre;
  glm::vec3 up = corners.sum - self.Position();
  // Turning the up direction over also reverses the order in which the sorted corners run as seen
  // from outside, so the faces look inward.
  if (Invert) up = -up;
  t.SetRotation(engine::math::LookRotation(forward, up));

  std::array<glm::vec3, kMaxCorners> local{};
  // Corners are planet-local; through world space they land right on a scaled planet too.
  for (std::size_t i = 0; i < n; ++i) local[i] = t.InverseTransformPoint(self.TransformPoint(corners.points[i]));
  // Sorting needs the tile's own frame, where the corners spread around the origin in the x-z
  // plane; in planet space the angle around y would mean nothing for most tiles.
  ClockwiseComparer::Sort(std::span<glm::vec3>(local.data(), n), glm::vec3(0.0f));

  auto mesh = std::make_shared<engine::Mesh>();
  mesh->vertices.assign(local.begin(), local.begin() + static_cast<std::ptrdiff_t>(n));
  mesh->triangles.reserve(n > 2 ? (n - 2) * 3 : 0);
  // A fan around corner 0: a hexagon gives 0 1 2, 0 2 3, 0 3 4 and 0 4 5, a pentagon one triangle
  // less.
  for (int k = 2; k < static_cast<int>(n); ++k) mesh->triangles.insert(mesh->triangles.end(), {0, k - 1, k});
  mesh->RecalculateBounds();
  // Seen from outside, its top faces up and its sides face out where they show (a sunken tile's
  // face in): their backs are never in sight.
  mesh->backFacesHidden = !Invert;
  mesh->castsFromFront = !Invert;  // a convex column as long as it is not sunk
  filter->SetMesh(mesh);

  auto* tile = object->AddComponent<Tile>();
  // The twelve original icosahedron corners touch only five triangles and make pentagons at every
  // detail level.
  tile->isHexagon = (n == 6);
  tile->tileRenderer = renderer;
  tile->LeaveDrawingData();  // its normals and texture coordinates

  if (GenerateTileColliders) {
    const engine::Bounds& b = mesh->bounds;
    switch (TileColliderType) {
      case ::TileColliderType::Mesh:
        object->AddComponent<engine::MeshCollider>()->SetMesh(mesh);
        break;
      case ::TileColliderType::Sphere: {
        auto* sphere = object->AddComponent<engine::SphereCollider>();
        sphere->SetCenter(b.center);
        float radius = 0.0f;
        // The farthest corner from the bounds' centre sets the radius, so the sphere encloses the
        // whole face.
        for (const glm::vec3& v : mesh->vertices) radius = std::max(radius, glm::length(v - b.center));
        sphere->SetRadius(radius);
        break;
      }
      case ::TileColliderType::Box: {
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->SetCenter(b.center);
        box->SetSize(b.Size());
        break;
      }
    }
  }

  // The inversion flag and the planet are set before the tile's own set-up calls, so those calls
  // can already read them.
  tile->IsInverted = Invert;
  tile->parentPlanet = this;
  tile->UpdateCollider();
  tile->Initialize();
  tile->SetGroupID(0);
  return tile;
}

void Hexsphere::GenerateTileSubMesh(const glm::vec3& /*faceVertex*/, std::span<const MeshTriangle* const> adjacentTris,
                                    std::vector<glm::vec3>& verts, std::vector<int>& tris,
                                    std::vector<glm::vec3>& normals, engine::Transform& pivot) {
  GenerateTileSubMesh(Corners(adjacentTris, OwnIncentre), verts, tris, normals, pivot);
}

void Hexsphere::GenerateTileSubMesh(const Corners& corners, std::vector<glm::vec3>& verts, std::vector<int>& tris,
                                    std::vector<glm::vec3>& normals, engine::Transform& pivot) {
  engine::Transform& self = GetTransform();
  // Taken before this tile's corners are appended, so its triangles refer to its own corners and
  // not to those of earlier tiles.
  const int base = static_cast<int>(verts.size());
  const std::size_t n = corners.count;
  // Both points are in world space, so the planet's scale is included.
  const glm::vec3 outward = self.TransformPoint(corners.centre) - self.Position();

  pivot.SetLocalPosition(corners.centre);
  // The helper's y axis is laid along the tile's direction, or against it when inverted, so the
  // corners can be sorted in its x-z plane.
  pivot.SetRotation(engine::math::FromToRotation(glm::vec3(0.0f, 1.0f, 0.0f), Invert ? -outward : outward));

  std::array<glm::vec3, kMaxCorners> local{};
  for (std::size_t i = 0; i < n; ++i) {
    local[i] = pivot.InverseTransformPoint(self.TransformPoint(corners.points[i]));
    // All corners of a tile share one normal, and tiles share no vertices, so each face is shaded
    // flat.
    normals.push_back(outward);
  }
  ClockwiseComparer::Sort(std::span<glm::vec3>(local.data(), n), glm::vec3(0.0f));
  // The helper's frame served only for sorting; the mesh belongs to the planet and needs
  // planet-local points.
  for (std::size_t i = 0; i < n; ++i) verts.push_back(self.InverseTransformPoint(pivot.TransformPoint(local[i])));
  for (int k = 1; k + 1 < static_cast<int>(n); ++k) tris.insert(tris.end(), {base, base + k, base + k + 1});
}

void Hexsphere::setWorldScale(float scale) {
  GetTransform().SetLocalScale(glm::vec3(scale));
  planetScale = scale;
}

void Hexsphere::deleteTiles() {
  // The objects are destroyed while the list still refers to them; tiles that are already gone are
  // passed over. A mesh made in single-mesh mode is not touched.
  for (const auto& ref : tiles)
    if (Tile* tile = ref.Get()) GetScene().DestroyImmediate(&tile->Object());
  indices.clear();
  vectors.clear();
  tiles.clear();
  TileCount = 0;
  tilesGenerated = false;
}

// Levels 3 and 4 grow regions around randomly drawn seed tiles, level 5 only marks seeds, and
// lower levels merely lose their placed objects.
void Hexsphere::generateRandomRegions() {
  const auto each = [this](auto&& f) {
    for (const auto& ref : tiles)
      if (Tile* t = ref.Get()) f(*t);
  };
  const auto anyNeighbourInGroup0 = [](const Tile& t) {
    for (const auto& n : t.neighborTiles)
      if (n && n->GroupID == 0) return true;
    return false;
  };
  const int materialCount = static_cast<int>(GroupMaterials.size());

  each([](Tile& t) { t.DeletePlacedObjects(); });

  if (detailLevel == 3 || detailLevel == 4) {
    // Tiles are handled in list order, so a later tile that is no seed returns to group 0 and
    // becomes impassable even if an earlier seed had painted it.
    each([&](Tile& t) {
      // The range grows with the number of materials, so a longer material list makes seeds, the
      // tiles that draw 2, rarer.
      const int g = engine::Random::Range(0, 5 * materialCount);
      t.SetGroupID(g);
      // InitID keeps the number drawn, even when the group is set back to 0 just below.
      t.InitID = g;
      t.range = -1;
      if (g != 2) {
        if (g != 0) t.SetGroupID(0);
        t.navigable = false;
        return;
      }
      t.range = 20;
      t.navigable = true;
      t.range -= 1;
      // Paints three steps outward. Neighbour links lead back as well, so the seed itself is
      // painted again and ends up in group 1.
      for (const auto& a : t.neighborTiles) {
        if (!a) continue;
        a->SetGroupID(1);
        a->navigable = true;
        for (const auto& b : a->neighborTiles) {
          if (!b) continue;
          b->SetGroupID(1);
          b->navigable = true;
          for (const auto& c : b->neighborTiles) {
            if (!c) continue;
            c->SetGroupID(1);
            c->navigable = true;
          }
        }
      }
      t.range = 20;
      t.range -= 1;
      for (const auto& a : t.neighborTiles) {
        // The seed's group is tested anew for each neighbour: once the inner loop has put the seed
        // itself into group 3, its remaining neighbours are skipped.
        if (!a || (t.GroupID != 1 && t.GroupID != 2)) continue;
        a->SetGroupID(3);
        a->navigable = true;
        for (const auto& b : a->neighborTiles) {
          if (!b) continue;
          if (engine::Random::Range(0, 1) == 0) {
            b->SetGroupID(3);
            b->navigable = true;
          }
        }
      }
      // Runs over the whole planet once per seed, so more seeds mean more tiles in group 5. A
      // later seed or a later draw can still repaint them.
      each([](Tile& u) {
        if (engine::Random::Range(0, 50) == 0 && u.GroupID != 0) {
          u.SetGroupID(5);
          u.SetExtrusionHeight(0.03f);
        }
      });
    });
    // Edges and heights wait until all painting is done, since they depend on the final
    // neighbours. Groups 1 and 3 turn into 2 and 4 beside group 0; neither change creates or
    // removes a group 0 tile, so the order of tiles does not matter here.
    each([&](Tile& t) {
      if (t.GroupID == 0) {
        t.SetExtrusionHeight(0.0f);
      } else if (t.GroupID == 1) {
        if (anyNeighbourInGroup0(t)) t.SetGroupID(2);
        // Applies to edge tiles as well: one that has just moved from group 1 to 2 gets the same
        // height as the group 1 tiles.
        t.SetExtrusionHeight(0.02f);
      }
      if (t.GroupID == 3) {
        if (anyNeighbourInGroup0(t)) t.SetGroupID(4);
        t.SetExtrusionHeight(0.01f);
      }
    });
  } else if (detailLevel == 5) {
    each([&](Tile& t) {
      // The range is far wider than on levels 3 and 4, so a smaller share of the tiles become
      // seeds. Seeds keep group 2 and are passable, every other tile ends in group 0, and nothing
      // spreads to neighbours.
      const int g = engine::Random::Range(0, 48 * materialCount);
      t.SetGroupID(g);
      t.InitID = g;
      t.range = -1;
      if (g == 2) {
        t.range = 20;
        t.navigable = true;
      } else {
        if (g != 0) t.SetGroupID(0);
        t.navigable = false;
      }
    });
  }
}
