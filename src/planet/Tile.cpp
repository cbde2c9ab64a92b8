#include "planet/Tile.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

engine::MeshFilter* Tile::Filter() const { return GetComponent<engine::MeshFilter>(); }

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

void Tile::OnCreate() { tileRenderer = GetComponent<engine::MeshRenderer>(); }

void Tile::OnDestroyed() { ++graphVersion; }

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
  if (!filter || !filter->GetMesh()) return;
  if (hasBeenExtruded) {
    LaterExtrusion(heightDelta);
  } else {
    FirstExtrusion(heightDelta);
  }
}

void Tile::FirstExtrusion(float heightDelta) {
  engine::Mesh& mesh = *Filter()->GetMesh();
  std::vector<glm::vec3> v = mesh.vertices;
  const glm::vec3 origin = GetTransform().InverseTransformPoint(center());
  ClockwiseComparer::Sort(v, origin);
  const int n = static_cast<int>(v.size());

  std::vector<int> t = mesh.triangles;
  std::vector<glm::vec3> l = v;
  for (glm::vec3& p : l) p = RaiseVertex(p, heightDelta);

  // The top fan keeps its slots at the front of the list.
  std::vector<int> fan = {0, 1, 2, 0, 2, 3, 0, 3, 4};
  if (n == 6) fan.insert(fan.end(), {0, 4, 5});
  if (t.size() < fan.size()) t.resize(fan.size());
  std::copy(fan.begin(), fan.end(), t.begin());

  const auto at = [](const std::vector<glm::vec3>& list, int i) { return list[static_cast<std::size_t>(i)]; };
  for (int k = 0; k + 1 < n; ++k) {
    const glm::vec3 topK = at(l, k), topNext = at(l, k + 1);
    l.insert(l.end(), {at(v, k), at(v, k + 1), topK, topNext});
    const int s = n + 4 * k;
    t.insert(t.end(), {s, s + 1, s + 2, s + 1, s + 3, s + 2});
  }
  if (n > 0) {
    const glm::vec3 topLast = at(l, n - 1), topFirst = at(l, 0);
    l.insert(l.end(), {at(v, n - 1), at(v, 0), topLast, topFirst});
    const int c = static_cast<int>(l.size());
    t.insert(t.end(), {c - 4, c - 3, c - 2, c - 3, c - 1, c - 2});
  }

  mesh.vertices = std::move(l);
  mesh.triangles = std::move(t);
  mesh.RecalculateBounds();
  mesh.RecalculateNormals();
  mesh.uv = isHexagon ? generateHexUvs() : generatePentUvs();
  hasBeenExtruded = true;
  MeshChanged();
}

void Tile::LaterExtrusion(float heightDelta) {
  engine::Mesh& mesh = *Filter()->GetMesh();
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
  mesh.RecalculateBounds();
  MeshChanged();
}

void Tile::MeshChanged() {
  Filter()->GetMesh()->MarkChanged();
  UpdateCollider();
}

void Tile::UpdateCollider() {
  auto* collider = GetComponent<engine::MeshCollider>();
  engine::MeshFilter* filter = Filter();
  if (!collider || !filter || !filter->GetMesh()) return;
  const std::shared_ptr<engine::Mesh>& mesh = filter->GetMesh();
  collider->SetMesh(mesh);
  // A tile at or above the planet's surface collides as the solid prism from its top face to a
  // little under its foot (the walls are the mesh's sides): a body meets one shape instead of
  // each triangle near it. A sunken tile keeps its triangles, whose walls hold what is inside.
  const std::size_t n = isHexagon ? 6 : 5;
  if (IsInverted || !parentPlanet || ExtrudedHeight < 0.0f || mesh->vertices.size() < n) {
    collider->SetSolidHull({});
    return;
  }
  std::vector<glm::vec3> points(mesh->vertices.begin(), mesh->vertices.begin() + static_cast<std::ptrdiff_t>(n));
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
  Vertices = mesh.vertices;
  Triangles = mesh.triangles;
  UVs = mesh.uv;
}

void Tile::RestoreMesh() {
  engine::MeshFilter* filter = Filter();
  if (!filter) filter = Object().AddComponent<engine::MeshFilter>();
  if (filter->GetMesh()) return;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->vertices = Vertices;
  mesh->triangles = Triangles;
  mesh->uv = UVs;
  mesh->RecalculateBounds();
  mesh->RecalculateNormals();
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
