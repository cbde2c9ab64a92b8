// Models of primitive parts for what a level shows until there is art: resource sources, the
// small flying copies of every resource, and the character's body.
#include "app/LevelModels.h"

#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Material.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/Primitives.h"
#include "inventory/PiceController.h"

using engine::Color;
using engine::Primitives;

namespace {

// One mesh per shape, shared by every part that shows it.
struct Meshes {
  std::shared_ptr<engine::Mesh> box = Primitives::Box();
  std::shared_ptr<engine::Mesh> ball = Primitives::Icosphere(0.5f, 1);
  std::shared_ptr<engine::Mesh> cylinder = Primitives::Cylinder(0.5f, 1.0f, 10);
  std::shared_ptr<engine::Mesh> cone = Primitives::Cone(0.5f, 1.0f, 10);
  std::shared_ptr<engine::Mesh> capsule = Primitives::Capsule(0.5f, 2.0f, 12, 6);
};

const Meshes& Shapes() {
  static const Meshes meshes;
  return meshes;
}

constexpr Color kBark{0.45f, 0.3f, 0.17f};
constexpr Color kLeaves{0.2f, 0.55f, 0.22f};
constexpr Color kRock{0.55f, 0.56f, 0.58f};

glm::quat Tilt(float degrees, const glm::vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

}  // namespace

SourceModel DefaultSourceModel(ResourceType type) {
  switch (type) {
    case ResourceType::Stone:
    case ResourceType::WhiteEgg:
      return SourceModel::Rock;
    case ResourceType::BlueGem:
    case ResourceType::RedGem:
    case ResourceType::GreenGem:
      return SourceModel::Gem;
    case ResourceType::Cactus:
      return SourceModel::Cactus;
    case ResourceType::Iron:
      return SourceModel::Iron;
    default:
      return SourceModel::Tree;
  }
}

Color ResourceColor(ResourceType type) {
  switch (type) {
    case ResourceType::Wood: return {0.5f, 0.33f, 0.18f};
    case ResourceType::Stone: return kRock;
    case ResourceType::BlueGem: return {0.2f, 0.45f, 0.95f};
    case ResourceType::RedGem: return {0.9f, 0.15f, 0.2f};
    case ResourceType::Plank: return {0.85f, 0.68f, 0.42f};
    case ResourceType::Iron: return {0.36f, 0.38f, 0.42f};
    case ResourceType::WhiteEgg: return {0.96f, 0.95f, 0.9f};
    case ResourceType::Cactus: return {0.3f, 0.65f, 0.3f};
    case ResourceType::GreenGem: return {0.2f, 0.9f, 0.45f};
  }
  return Color::White();
}

glm::vec3 SourceVolume(SourceModel model) {
  switch (model) {
    case SourceModel::Tree: return {0.6f, 2.0f, 0.6f};
    case SourceModel::Rock: return {0.9f, 0.8f, 0.9f};
    case SourceModel::Gem: return {0.7f, 0.9f, 0.7f};
    case SourceModel::Cactus: return {0.5f, 1.5f, 0.5f};
    case SourceModel::Iron: return {0.9f, 0.9f, 0.9f};
  }
  return glm::vec3(1.0f);
}

engine::SceneObject* AddSourceModel(engine::SceneObject& root, SourceModel model, ResourceType type) {
  const Meshes& m = Shapes();
  engine::SceneObject* full = root.GetScene().CreateObject(root.Name() + " model", &root.GetTransform());
  const Color own = ResourceColor(type);
  switch (model) {
    case SourceModel::Tree:
      Primitives::AddPart(*full, "Trunk", m.cylinder, kBark, {0, 0.5f, 0}, {0.3f, 1.0f, 0.3f});
      Primitives::AddPart(*full, "Crown", m.cone, kLeaves, {0, 1.45f, 0}, {1.2f, 1.3f, 1.2f});
      break;
    case SourceModel::Rock:
      Primitives::AddPart(*full, "Boulder", m.ball, own, {0, 0.4f, 0}, {0.9f, 0.8f, 0.85f});
      Primitives::AddPart(*full, "Pebble", m.ball, own, {0.35f, 0.15f, 0.2f}, glm::vec3(0.35f));
      break;
    case SourceModel::Gem:
      Primitives::AddPart(*full, "Base", m.ball, kRock, {0, 0.15f, 0}, {0.7f, 0.3f, 0.7f});
      Primitives::AddPart(*full, "Crystal", m.cone, own, {0, 0.5f, 0}, {0.3f, 0.8f, 0.3f});
      Primitives::AddPart(*full, "Crystal", m.cone, own, {0.18f, 0.4f, 0.05f}, {0.2f, 0.55f, 0.2f},
                          Tilt(-25.0f, {0, 0, 1}));
      Primitives::AddPart(*full, "Crystal", m.cone, own, {-0.15f, 0.38f, -0.08f}, {0.2f, 0.5f, 0.2f},
                          Tilt(25.0f, {1, 0, 1}));
      break;
    case SourceModel::Cactus:
      Primitives::AddPart(*full, "Stem", m.capsule, own, {0, 0.75f, 0}, {0.4f, 0.75f, 0.4f});
      Primitives::AddPart(*full, "Arm", m.capsule, own, {0.25f, 0.9f, 0}, {0.18f, 0.25f, 0.18f});
      break;
    case SourceModel::Iron:
      Primitives::AddPart(*full, "Rock", m.ball, kRock, {0, 0.4f, 0}, {0.9f, 0.8f, 0.9f});
      Primitives::AddPart(*full, "Ore", m.box, own, {0.25f, 0.6f, 0.2f}, glm::vec3(0.25f), Tilt(30.0f, {1, 1, 0}));
      Primitives::AddPart(*full, "Ore", m.box, own, {-0.2f, 0.5f, -0.25f}, glm::vec3(0.2f), Tilt(50.0f, {0, 1, 1}));
      break;
  }
  return full;
}

std::vector<PiceController*> AddSourcePieces(engine::SceneObject& root, SourceModel model, ResourceType type) {
  struct Piece {
    const std::shared_ptr<engine::Mesh>* mesh;
    Color color;
    glm::vec3 at;
    glm::vec3 size;
  };
  const Meshes& m = Shapes();
  const Color own = ResourceColor(type);
  // Bottom to top: what is left standing longest comes first.
  std::vector<Piece> pieces;
  switch (model) {
    case SourceModel::Tree:
      pieces = {{&m.cylinder, kBark, {0, 0.25f, 0}, {0.3f, 0.5f, 0.3f}},
                {&m.cylinder, kBark, {0, 0.7f, 0}, {0.26f, 0.4f, 0.26f}},
                {&m.cone, kLeaves, {0, 1.25f, 0}, {1.2f, 0.9f, 1.2f}},
                {&m.cone, kLeaves, {0, 1.8f, 0}, {0.8f, 0.6f, 0.8f}}};
      break;
    case SourceModel::Cactus:
      pieces = {{&m.capsule, own, {0, 0.3f, 0}, {0.4f, 0.3f, 0.4f}},
                {&m.capsule, own, {0, 0.75f, 0}, {0.38f, 0.3f, 0.38f}},
                {&m.capsule, own, {0.25f, 0.9f, 0}, {0.18f, 0.25f, 0.18f}},
                {&m.capsule, own, {0, 1.2f, 0}, {0.34f, 0.25f, 0.34f}}};
      break;
    default: {
      const Color base = model == SourceModel::Rock ? own : kRock;
      const auto* crystal = model == SourceModel::Gem ? &m.cone : model == SourceModel::Iron ? &m.box : &m.ball;
      pieces = {{&m.ball, base, {0.15f, 0.2f, 0.1f}, glm::vec3(0.45f)},
                {&m.ball, base, {-0.18f, 0.2f, -0.08f}, glm::vec3(0.42f)},
                {crystal, own, {0.05f, 0.5f, 0.12f}, glm::vec3(0.3f)},
                {crystal, own, {-0.05f, 0.65f, -0.1f}, glm::vec3(0.25f)}};
      break;
    }
  }
  std::vector<PiceController*> groups;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    engine::SceneObject* group =
        root.GetScene().CreateObject(root.Name() + " pieces " + std::to_string(i), &root.GetTransform());
    const Piece& p = pieces[i];
    engine::SceneObject* part = Primitives::AddPart(*group, "Piece", *p.mesh, p.color, p.at, p.size);
    part->AddComponent<engine::Rigidbody>()->SetKinematic(true);
    part->AddComponent<engine::MeshCollider>();  // no shape: a flying piece passes through everything
    groups.push_back(group->AddComponent<PiceController>());
  }
  return groups;
}

engine::Template ResourceCopyTemplate(ResourceType type) {
  return engine::Template(ResourceTypeName(type) + " copy", [type](engine::SceneObject& root) {
    root.GetTransform().SetLocalScale(glm::vec3(0.25f));
    root.AddComponent<engine::MeshFilter>()->SetMesh(type == ResourceType::Wood || type == ResourceType::Plank
                                                         ? Shapes().box
                                                         : Shapes().ball);
    root.AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<engine::Material>(ResourceTypeName(type), ResourceColor(type)));
  });
}

void AddCharacterModel(engine::SceneObject& model) {
  const Meshes& m = Shapes();
  Primitives::AddPart(model, "Body", m.capsule, {0.95f, 0.75f, 0.3f}, {0, -0.25f, 0}, {0.5f, 0.7f, 0.4f});
  Primitives::AddPart(model, "Head", m.ball, {0.98f, 0.85f, 0.7f}, {0, 0.7f, 0}, glm::vec3(0.45f));
  Primitives::AddPart(model, "Nose", m.ball, {0.9f, 0.7f, 0.55f}, {0, 0.7f, 0.22f}, glm::vec3(0.1f));
}

void SetWorldScale(engine::SceneObject& object, float worldScale) {
  engine::Transform& t = object.GetTransform();
  const engine::Transform* parent = t.Parent();
  const float parentScale = parent ? parent->LossyScale().x : 1.0f;
  t.SetLocalScale(glm::vec3(parentScale > 0.0f ? worldScale / parentScale : worldScale));
}
