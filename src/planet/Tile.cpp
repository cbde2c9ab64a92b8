#include "planet/Tile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Scene.h"
#include "planet/ClockwiseComparer.h"
#include "planet/Hexsphere.h"
#include "planet/NavigationManager.h"
#include "planet/TilePath.h"

int Tile::ID = 0;
std::uint64_t Tile::graphVersion = 0;
bool Tile::keepHiddenWalls = false;
engine::Event<Tile*> Tile::OnTileClickedAction;
engine::Ref<Tile> Tile::selectedTile;

namespace {

std::vector<glm::vec2> SideUvs(std::vector<glm::vec2> top) {
  const int n = static_cast<int>(top.size());
  const float fn = static_cast<float>(n);
  for (int k = 0; k < n; ++k) {
    const float right = static_cast<float>(n - k) / fn;
    const float left = static_cast<float>(n - k - 1) / fn;
    top.insert(top.end(), {{right, 0.0f}, {left, 0.0f}, {right, 0.6f}, {left, 0.6f}});
  }
  return top;
}

// r divided by its length, the way the rest of the planet normalises.
glm::vec3 Normalized(const glm::vec3& r) {
  const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return length > 1e-5f ? r / length : glm::vec3(0.0f);
}

constexpr std::size_t kMostCorners = 6;

float Cosine(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }
float Sine(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }

}  // namespace

const std::vector<glm::vec2>& Tile::generateFlatUvs(std::size_t n) {
  static const std::array<std::vector<glm::vec2>, kMostCorners + 1> tables = [] {
    std::array<std::vector<glm::vec2>, kMostCorners + 1> out;
    for (std::size_t count = 1; count <= kMostCorners; ++count) {
      auto& uv = out[count];
      for (std::size_t k = 0; k < count; ++k) {
        const float theta =
            1.5707964f + (static_cast<float>(k) / static_cast<float>(count)) * 360.0f * 0.017453292f;
        uv.emplace_back(0.5f + 0.5f * Cosine(theta), 0.5f + 0.5f * Sine(theta));
      }
      std::reverse(uv.begin(), uv.end());
    }
    return out;
  }();
  return tables[std::min(n, kMostCorners)];
}

engine::MeshFilter* Tile::Filter() const {
  // Asked for at every height change and wall check; the object's first filter stays first
  // until it goes away, which the reference notices.
  if (engine::MeshFilter* filter = filter_.Get()) return filter;
  engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
  filter_ = filter;
  return filter;
}

glm::vec3 Tile::FaceCenter() const {
  const engine::Transform& t = GetTransform();
  const float s = IsInverted ? -1.0f : 1.0f;
  const float scale = parentPlanet ? parentPlanet->planetScale : 1.0f;
  return t.Position() + s * (t.Up() * ExtrudedHeight) * scale;
}

glm::vec3 Tile::center() const {
  if (auto* renderer = GetComponent<engine::MeshRenderer>()) return renderer->WorldBounds().center;
  return GetTransform().Position();
}

void Tile::OnCreate() {
  tileRenderer = GetComponent<engine::MeshRenderer>();
  tileCreated_ = true;
  // Before the collider joins the physics world: its components come after the tile's.
  if (std::exchange(wallsStale_, false)) RefreshWalls();
  if (std::exchange(colliderStale_, false)) UpdateCollider();
}

void Tile::OnDestroyed() { ++graphVersion; }

// Also for a tile that never started, which gets no OnDestroyed.
Tile::~Tile() {
  ++graphVersion;
  // What was left for first use is made while the tile can still make it.
  if (engine::MeshFilter* filter = filter_.Get()) filter->GetMesh();
}

void Tile::LeaveDrawingData() {
  engine::MeshFilter* filter = Filter();
  if (filter && filter->Shape()) filter->FinishOnFirstUse(&Tile::MakeDrawingData, this);
}

void Tile::MakeDrawingData(const void* owner, engine::Mesh& mesh) {
  const Tile& tile = *static_cast<const Tile*>(owner);
  if (tile.hasBeenExtruded) {
    tile.SetDrawnNormals(mesh);
    mesh.uv = tile.isHexagon ? generateHexUvs() : generatePentUvs();
  } else {
    mesh.uv = generateFlatUvs(mesh.vertices.size());
    mesh.RecalculateNormals();
  }
}

void Tile::Initialize() {
  tileRenderer = GetComponent<engine::MeshRenderer>();
  id = ID++;
}

void Tile::SetExtrusionHeight(float height) { Extrude(height - ExtrudedHeight); }

glm::vec3 Tile::RaiseVertex(const glm::vec3& p, float heightDelta) const {
  const engine::Transform& t = GetTransform();
  const glm::vec3 planet = parentPlanet ? parentPlanet->GetTransform().Position() : glm::vec3(0.0f);
  const float scale = parentPlanet ? parentPlanet->planetScale : 1.0f;
  const glm::vec3 r = t.TransformPoint(p) - planet;
  return t.InverseTransformPoint((r + Normalized(r) * heightDelta * scale) + planet);
}

void Tile::Extrude(float heightDelta) {
  ExtrudedHeight += heightDelta;
  engine::MeshFilter* filter = Filter();
  if (!filter || !filter->Shape()) return;
  // A column casts from the faces turned to the sun alone; a pit's near rim casts from its back.
  filter->Shape()->castsFromFront = !IsInverted && ExtrudedHeight >= 0.0f;
  if (hasBeenExtruded) {
    LaterExtrusion(heightDelta);
  } else {
    FirstExtrusion(heightDelta);
  }
}

void Tile::FirstExtrusion(float heightDelta) {
  engine::Mesh& mesh = *Filter()->Shape();
  // The flat top's corners are sorted where they are: the array is replaced below.
  std::vector<glm::vec3>& v = mesh.vertices;
  const glm::vec3 origin = GetTransform().InverseTransformPoint(center());
  ClockwiseComparer::Sort(v, origin);
  const std::size_t n = v.size();

  // The raised top, then four slots per side k: its two foot corners, then its two top corners.
  std::vector<glm::vec3> l;
  l.reserve(5 * n);
  for (const glm::vec3& p : v) l.push_back(RaiseVertex(p, heightDelta));
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t next = (k + 1) % n;
    l.insert(l.end(), {v[k], v[next], l[k], l[next]});
  }

  mesh.vertices = std::move(l);
  hasBeenExtruded = true;
  SetDrawnTriangles(mesh, BuildTimeTriangles());
  mesh.RecalculateBounds();
  LeaveDrawingData();
  MeshChanged();
  RefreshNeighbours();
}

void Tile::LaterExtrusion(float heightDelta) {
  engine::Mesh& mesh = *Filter()->Shape();
  std::vector<glm::vec3>& v = mesh.vertices;
  const int n = isHexagon ? 6 : 5;
  const auto raise = [&](int i) {
    if (i < static_cast<int>(v.size())) v[static_cast<std::size_t>(i)] = RaiseVertex(v[static_cast<std::size_t>(i)], heightDelta);
  };
  for (int i = 0; i < n; ++i) raise(i);
  for (int k = 0; k < n; ++k) {
    raise(n + 4 * k + 2);
    raise(n + 4 * k + 3);
  }
  SetDrawnTriangles(mesh, BuildTimeTriangles());  // a tile sinking below the ground starts casting
  LeaveDrawingData();
  mesh.RecalculateBounds();
  MeshChanged();
  RefreshNeighbours();
}

int Tile::SideCount() const {
  const engine::MeshFilter* filter = Filter();
  if (hasBeenExtruded && filter && filter->Shape()) return static_cast<int>(filter->Shape()->vertices.size() / 5);
  return isHexagon ? 6 : 5;
}

const Tile* Tile::AcrossSide(int k) {
  const int n = SideCount();
  if (acrossFor_ != graphVersion) {
    acrossFor_ = graphVersion;
    across_.fill(-1);
    const engine::Mesh& mesh = *Filter()->Shape();
    const engine::Transform& t = GetTransform();
    // Where each neighbour stands, worked out once for all the sides.
    constexpr std::size_t kMostNeighbours = 8;
    std::array<glm::vec3, kMostNeighbours> at{};
    const std::size_t count = std::min(neighborTiles.size(), kMostNeighbours);
    for (std::size_t i = 0; i < count; ++i)
      if (const Tile* other = neighborTiles[i].Get()) at[i] = other->GetTransform().Position();
    for (int side = 0; side < n && mesh.vertices.size() >= static_cast<std::size_t>(5 * n); ++side) {
      // The neighbour across a side stands half a tile from its middle; the others nearly a whole one.
      const std::size_t s = static_cast<std::size_t>(n + 4 * side);
      const glm::vec3 middle = t.TransformPoint((mesh.vertices[s] + mesh.vertices[s + 1]) * 0.5f);
      float best = 0.0f;
      for (std::size_t i = 0; i < neighborTiles.size(); ++i) {
        const Tile* other = neighborTiles[i].Get();
        if (!other) continue;
        const glm::vec3 d = (i < count ? at[i] : other->GetTransform().Position()) - middle;
        const float distance = glm::dot(d, d);
        if (across_[static_cast<std::size_t>(side)] < 0 || distance < best) {
          across_[static_cast<std::size_t>(side)] = static_cast<int>(i);
          best = distance;
        }
      }
    }
  }
  const int i = k >= 0 && k < n ? across_[static_cast<std::size_t>(k)] : -1;
  return i >= 0 && static_cast<std::size_t>(i) < neighborTiles.size() ? neighborTiles[static_cast<std::size_t>(i)].Get()
                                                                       : nullptr;
}

std::vector<int> Tile::BuildTimeTriangles() {
  if (tileCreated_) return VisibleTriangles();
  // The walls hang on the neighbours' heights, which the build is still setting: they are
  // worked out once, as the tile is created. Until then it shows its top.
  wallsStale_ = true;
  const int n = SideCount();
  std::vector<int> t;
  t.reserve(static_cast<std::size_t>(3 * (n - 2)));
  for (int k = 2; k < n; ++k) t.insert(t.end(), {0, k - 1, k});
  return t;
}

std::vector<int> Tile::VisibleTriangles() {
  const int n = SideCount();
  std::vector<int> t;
  t.reserve(static_cast<std::size_t>(3 * (n - 2) + 6 * n));
  for (int k = 2; k < n; ++k) t.insert(t.end(), {0, k - 1, k});
  const float h = ExtrudedHeight;
  for (int k = 0; k < n; ++k) {
    bool shows = true;
    if (!keepHiddenWalls) {
      // A side runs from the surface to the top: it has no face at height 0, and where the
      // neighbour reaches as far or further it stands inside that neighbour (or its pit).
      const Tile* other = AcrossSide(k);
      shows = h != 0.0f && (!other || (h > 0.0f ? other->ExtrudedHeight < h : other->ExtrudedHeight > h));
    }
    if (!shows) continue;
    const int s = n + 4 * k;
    t.insert(t.end(), {s, s + 1, s + 2, s + 1, s + 3, s + 2});
  }
  return t;
}

bool Tile::RefreshWalls() {
  if (!hasBeenExtruded) return false;
  if (!tileCreated_) {
    wallsStale_ = true;
    return false;
  }
  engine::MeshFilter* filter = Filter();
  if (!filter || !filter->Shape()) return false;
  engine::Mesh& mesh = *filter->Shape();
  std::vector<int> triangles = VisibleTriangles();
  if (triangles == mesh.triangles) return false;
  SetDrawnTriangles(mesh, std::move(triangles));
  // A tile at or above the surface collides as its prism, which the triangles do not shape.
  if (ExtrudedHeight < 0.0f || IsInverted) {
    MeshChanged();
  } else {
    mesh.MarkChanged();
  }
  return true;
}

void Tile::SetDrawnTriangles(engine::Mesh& mesh, std::vector<int> triangles) const {
  // The top alone shades nothing: under it lies only the column's inside, and the walls of higher
  // neighbours facing it show above it. A sunken or inverted tile keeps casting.
  const std::size_t top = static_cast<std::size_t>(3 * (SideCount() - 2));
  mesh.castsShadows = IsInverted || ExtrudedHeight < 0.0f || triangles.size() > top;
  mesh.triangles = std::move(triangles);
}

void Tile::SetDrawnNormals(engine::Mesh& mesh) const {
  // One normal for the whole top and one for each side, hidden ones too (so a side that comes out
  // is ready): a top a little out of plane is lit as the flat face it stands for, and every
  // triangle is flat, which the renderer shades once per triangle.
  const int n = isHexagon ? 6 : 5;
  const std::vector<glm::vec3>& v = mesh.vertices;
  if (v.size() != static_cast<std::size_t>(5 * n)) {
    mesh.RecalculateNormals();
    return;
  }
  const auto unit = [](const glm::vec3& d) {
    const float len = glm::length(d);
    return len > 0.0f ? d / len : glm::vec3(0.0f);
  };
  glm::vec3 top(0.0f);
  for (int k = 2; k < n; ++k) top += glm::cross(v[static_cast<std::size_t>(k - 1)] - v[0], v[static_cast<std::size_t>(k)] - v[0]);
  mesh.normals.assign(v.size(), unit(top));
  for (int k = 0; k < n; ++k) {
    const auto s = static_cast<std::size_t>(n + 4 * k);
    const glm::vec3 side = unit(glm::cross(v[s + 1] - v[s], v[s + 2] - v[s]));
    for (std::size_t i = s; i < s + 4; ++i) mesh.normals[i] = side;
  }
  mesh.MarkChanged();
}

void Tile::RefreshNeighbours() {
  for (const auto& ref : neighborTiles)
    if (Tile* other = ref.Get()) other->RefreshWalls();
}

void Tile::MeshChanged() {
  Filter()->Shape()->MarkChanged();
  UpdateCollider();
}

void Tile::UpdateCollider() {
  if (!tileCreated_) {
    colliderStale_ = true;
    return;
  }
  auto* collider = GetComponent<engine::MeshCollider>();
  engine::MeshFilter* filter = Filter();
  if (!collider || !filter || !filter->Shape()) return;
  const std::shared_ptr<engine::Mesh>& mesh = filter->Shape();
  collider->SetMesh(mesh);
  // A tile at or above the planet's surface collides as the solid prism from its top face to a
  // little under its foot (the walls are the mesh's sides): a body meets one shape instead of
  // each triangle near it. A sunken tile keeps its triangles, whose walls hold what is inside.
  const std::size_t n = isHexagon ? 6 : 5;
  if (IsInverted || !parentPlanet || ExtrudedHeight < 0.0f || mesh->vertices.size() < n) {
    collider->SetSolidHull({});
    return;
  }
  std::vector<glm::vec3> points;
  points.reserve(2 * n);
  points.assign(mesh->vertices.begin(), mesh->vertices.begin() + static_cast<std::ptrdiff_t>(n));
  for (std::size_t i = 0; i < n; ++i) points.push_back(RaiseVertex(points[i], -(ExtrudedHeight + kSolidDepth)));
  collider->SetSolidHull(std::move(points));
}

const std::vector<glm::vec2>& Tile::generateHexUvs() {
  static const std::vector<glm::vec2> uvs = SideUvs(
      {{0.293f, 0.798f}, {0.397f, 0.977f}, {0.604f, 0.977f}, {0.707f, 0.798f}, {0.604f, 0.619f}, {0.397f, 0.619f}});
  return uvs;
}

const std::vector<glm::vec2>& Tile::generatePentUvs() {
  static const std::vector<glm::vec2> uvs =
      SideUvs({{0.389f, 0.97f}, {0.611f, 0.97f}, {0.68f, 0.758f}, {0.5f, 0.627f}, {0.32f, 0.758f}});
  return uvs;
}

void Tile::SetGroupID(int groupId) {
  GroupID = groupId;
  if (!parentPlanet) return;
  const auto& materials = parentPlanet->GroupMaterials;
  if (groupId < 0 || groupId >= static_cast<int>(materials.size())) return;
  TileMaterial = materials[static_cast<std::size_t>(groupId)];
  if (tileRenderer) tileRenderer->SetSharedMaterial(TileMaterial);
}

void Tile::SetMaterial(std::shared_ptr<engine::Material> mat) {
  TileMaterial = std::move(mat);
  if (tileRenderer) tileRenderer->SetSharedMaterial(TileMaterial);
}

void Tile::SetColor(const engine::Color& col) {
  if (!tileRenderer) return;
  const auto& current = tileRenderer->SharedMaterial();
  auto copy = current ? std::make_shared<engine::Material>(*current) : std::make_shared<engine::Material>();
  copy->SetColor(col);
  tileRenderer->SetSharedMaterial(std::move(copy));
}

void Tile::SetHighlight(bool hilighted) {
  if (!tileRenderer) return;
  if (!hilighted) {
    tileRenderer->SetSharedMaterial(TileMaterial);
    return;
  }
  auto copy = TileMaterial ? std::make_shared<engine::Material>(*TileMaterial) : std::make_shared<engine::Material>();
  const engine::Color base = copy->GetColor();
  copy->SetColor({HilightColor.r + base.r, HilightColor.g + base.g, HilightColor.b + base.b, HilightColor.a + base.a});
  tileRenderer->SetSharedMaterial(std::move(copy));
}

void Tile::placeObject(engine::SceneObject* obj) {
  if (!obj) return;
  engine::Transform& t = obj->GetTransform();
  t.SetPosition(FaceCenter());
  t.SetRotation(engine::math::FromToRotation(glm::vec3(0.0f, 1.0f, 0.0f), GetTransform().Up()));
  t.SetParent(&GetTransform(), true);
  PlacedObjects.emplace_back(obj);
}

void Tile::DeleteLastPlacedObject() {
  if (PlacedObjects.empty()) return;
  if (engine::SceneObject* last = PlacedObjects.back().Get()) GetScene().DestroyImmediate(last);
  PlacedObjects.pop_back();
}

void Tile::DeletePlacedObjects() {
  for (const auto& placed : PlacedObjects)
    if (engine::SceneObject* obj = placed.Get()) GetScene().DestroyImmediate(obj);
  PlacedObjects.clear();
}

void Tile::SaveMeshData() {
  engine::MeshFilter* filter = Filter();
  if (!filter || !filter->GetMesh()) return;
  const engine::Mesh& mesh = *filter->GetMesh();
  if (!saved_) saved_ = std::make_unique<SavedMesh>();
  saved_->Vertices = mesh.vertices;
  saved_->Triangles = mesh.triangles;
  saved_->UVs = mesh.uv;
}

void Tile::RestoreMesh() {
  engine::MeshFilter* filter = Filter();
  if (!filter) filter = Object().AddComponent<engine::MeshFilter>();
  if (filter->Shape()) return;
  auto mesh = std::make_shared<engine::Mesh>();
  if (saved_) {
    mesh->vertices = saved_->Vertices;
    SetDrawnTriangles(*mesh, saved_->Triangles);
    mesh->uv = saved_->UVs;
  } else {
    SetDrawnTriangles(*mesh, {});
  }
  mesh->RecalculateBounds();
  SetDrawnNormals(*mesh);
  mesh->backFacesHidden = !IsInverted;
  mesh->castsFromFront = !IsInverted && ExtrudedHeight >= 0.0f;
  filter->SetMesh(std::move(mesh));
}

std::uint64_t Tile::NextSearchPass() {
  static std::uint64_t pass = 0;
  return ++pass;
}

std::vector<Tile*> Tile::GetConnectedGroup() {
  std::vector<Tile*> result;
  const std::uint64_t pass = NextSearchPass();
  std::vector<Tile*> stack{this};
  while (!stack.empty()) {
    Tile* t = stack.back();
    stack.pop_back();
    if (t->visitPass_ == pass) continue;
    t->visitPass_ = pass;
    result.push_back(t);
    for (const auto& ref : t->neighborTiles) {
      Tile* neighbor = ref.Get();
      if (neighbor && neighbor->GroupID == GroupID) stack.push_back(neighbor);
    }
  }
  return result;
}

void Tile::pathfindingDrawDemo() {
  Tile* selected = selectedTile.Get();
  if (!selected) {
    selectedTile = this;
    return;
  }
  if (selected == this) return;
  NavigationManager* nav = parentPlanet ? parentPlanet->navManager.Get() : nullptr;
  if (!nav) return;
  TilePath path;
  if (nav->findPath(selected, this, path)) {
    nav->drawPath(&path);
    selectedTile.Reset();
  }
}

void Tile::OnPointerPress() {
  if (!OnTileClickedAction.Empty()) OnTileClickedAction.Raise(this);
}
