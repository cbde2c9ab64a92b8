// Models built in code for what a level shows: resource sources, the small flying copies of every
// resource, the character with its tools, enemies, NPCs and craft machines.
#include "app/LevelModels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <map>
#include <memory>
#include <utility>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "combat/Weapon.h"
#include "combat/WeaponSwitcher.h"
#include "engine/anim/Animator.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Material.h"
#include "engine/visual/MeshBuilder.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/Primitives.h"
#include "inventory/PiceController.h"
#include "player/UnitClips.h"

using engine::Color;
using engine::MeshBuilder;
using engine::Primitives;

namespace {

// One mesh per shape, shared by every part that shows it. Few sides: the look is faceted.
struct Meshes {
  // The box and the round shapes built with 0.5 and 1.0 fill about one unit, so the size given
  // with a part reads directly as its width, height and depth.
  std::shared_ptr<engine::Mesh> box = Primitives::Box();
  // Level 1 splits the icosahedron's 20 faces into 80, enough to look round; `lump` at level 0
  // keeps the bare 20 and so looks like rough stone.
  std::shared_ptr<engine::Mesh> ball = Primitives::Icosphere(0.5f, 1);
  std::shared_ptr<engine::Mesh> lump = Primitives::Icosphere(0.5f, 0);
  std::shared_ptr<engine::Mesh> cylinder = Primitives::Cylinder(0.5f, 1.0f, 10);
  std::shared_ptr<engine::Mesh> prism = Primitives::Cylinder(0.5f, 1.0f, 6);
  std::shared_ptr<engine::Mesh> disc = Primitives::Cylinder(0.5f, 1.0f, 14);
  std::shared_ptr<engine::Mesh> cone = Primitives::Cone(0.5f, 1.0f, 10);
  std::shared_ptr<engine::Mesh> spike = Primitives::Cone(0.5f, 1.0f, 6);
  std::shared_ptr<engine::Mesh> pine = Primitives::Cone(0.5f, 1.0f, 7);
  std::shared_ptr<engine::Mesh> frustum = Primitives::Cone(0.5f, 1.0f, 10, 0.35f);
  // Built at height 2, not 1, so a size.y of 0.3 gives a part 0.6 tall. Swapping it with a
  // cylinder changes the height of whatever uses it.
  std::shared_ptr<engine::Mesh> capsule = Primitives::Capsule(0.5f, 2.0f, 12, 6);
};

// Built on the first call and kept until the program ends. AddSourcePieces stores pointers to
// these members, which works because this one object never moves.
const Meshes& Shapes() {
  static const Meshes meshes;
  return meshes;
}

constexpr Color kBark{0.45f, 0.3f, 0.17f};
constexpr Color kBarkDark{0.36f, 0.23f, 0.13f};
constexpr Color kLeaves{0.22f, 0.52f, 0.22f};
constexpr Color kLeavesLight{0.33f, 0.62f, 0.26f};
constexpr Color kRock{0.55f, 0.56f, 0.58f};
constexpr Color kRockDark{0.45f, 0.44f, 0.43f};
constexpr Color kWood{0.62f, 0.44f, 0.25f};
// Holds the same values as kBark; the two are separate names, so a change to one does not recolour
// the other.
constexpr Color kWoodDark{0.45f, 0.3f, 0.17f};
constexpr Color kMetal{0.74f, 0.76f, 0.8f};
constexpr Color kMetalDark{0.36f, 0.37f, 0.4f};
constexpr Color kGold{0.88f, 0.7f, 0.28f};
constexpr Color kBrick{0.72f, 0.4f, 0.27f};
constexpr Color kGlow{1.0f, 0.62f, 0.2f};
constexpr Color kDark{0.12f, 0.1f, 0.1f};

glm::quat Turn(float degrees, const glm::vec3& axis) { return MeshBuilder::Turn(degrees, axis); }
// The identity rotation: glm's quaternion constructor takes w first, then x, y, z.
const glm::quat kUpright(1.0f, 0.0f, 0.0f, 0.0f);

// Alpha is left alone, so shading does not make a part transparent. A factor above 1 lightens, and
// the result is not capped here: 0.36 by 1.3 gives 0.468.
Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

/// A model's mesh, made only when something first asks for it (headless runs draw none, so they
/// make none): until then it is empty and its recipe waits.
struct Model {
  // Waits here until Make runs it, then is emptied, which frees the values it captured.
  std::function<void(MeshBuilder&)> recipe;
  // Exists from the start although empty, because parts hold this pointer before there is any
  // geometry. Make fills the same object in place; replacing the pointer would leave those parts
  // showing nothing.
  std::shared_ptr<engine::Mesh> mesh = std::make_shared<engine::Mesh>();
  // Tells a finished model from a new one, since the recipe is empty in both cases.
  bool made = false;

  // Static with an untyped owner so it can be handed over as a plain callback; `owner` must be the
  // Model given to FinishOnFirstUse. The const_cast is legal because the models it gets live as
  // non-const values in Cached's map.
  static void Make(const void* owner, engine::Mesh& mesh) {
    // Every part showing the model asks once; the first one makes it.
    auto& self = *const_cast<Model*>(static_cast<const Model*>(owner));
    // Skips the later parts that share this model, and also a mesh that is not this model's own,
    // for example if a part was given another one before its first use.
    if (self.made || &mesh != self.mesh.get()) return;
    // Set before the recipe runs, so a second request arriving meanwhile returns at the check
    // above instead of building twice.
    self.made = true;
    MeshBuilder b;
    self.recipe(b);
    self.recipe = nullptr;
    b.BuildInto(mesh);
  }
};

/// A child of `parent` showing `model` with a white material (the mesh carries its colours).
engine::SceneObject* AddModelPart(engine::SceneObject& parent, const std::string& name, const Model& model,
                                  const glm::vec3& at = glm::vec3(0.0f)) {
  engine::SceneObject* part = Primitives::AddPart(parent, name, model.mesh, Color::White(), at);
  // A finished mesh needs no callback, so parts added later skip this. The callback keeps the
  // address of `model`, so the model must outlive the part: pass one from Cached, not a local.
  if (!model.made) part->GetComponent<engine::MeshFilter>()->FinishOnFirstUse(&Model::Make, &model, true);
  return part;
}

/// Each model once: every source, unit and machine of its kind shares the mesh. The recipe is
/// kept until the mesh is made, so it holds copies of what it reads.
const Model& Cached(const std::string& key, std::function<void(MeshBuilder&)> recipe) {
  // A std::map keeps its elements in place when others are added. That matters because callers
  // hold references to the models and waiting callbacks hold their addresses.
  static std::map<std::string, Model> cache;
  Model& slot = cache[key];
  // The first recipe stored under a key wins and later ones are dropped, so the key must name
  // everything that changes the result. Testing `made` as well stops a finished model, whose
  // recipe was emptied, from collecting a new one.
  if (!slot.made && !slot.recipe) slot.recipe = std::move(recipe);
  return slot;
}

// ---- sources -------------------------------------------------------------------------------

void Tree(MeshBuilder& b) {
  const Meshes& m = Shapes();
  // The trunk is 0.9 tall and centred at 0.45, so it stands on the ground at y = 0. The lowest
  // cone starts near 0.58 and hides the trunk's top.
  b.Add(*m.prism, kBark, {0, 0.45f, 0}, {0.24f, 0.9f, 0.24f});
  b.Add(*m.prism, kBarkDark, {0.07f, 0.55f, 0.02f}, {0.1f, 0.3f, 0.1f}, Turn(35, {0, 0, 1}));  // a stub branch
  // Each tier is turned 25 degrees from the one below, about half of a seven-sided cone's 51
  // degree step, so the edges of neighbouring tiers do not line up. The top one ends at 1.75 + 0.3
  // = 2.05.
  b.Add(*m.pine, kLeaves, {0, 1.0f, 0}, {1.25f, 0.85f, 1.25f}, Turn(10, {0, 1, 0}));
  b.Add(*m.pine, kLeavesLight, {0, 1.4f, 0}, {0.98f, 0.72f, 0.98f}, Turn(35, {0, 1, 0}));
  b.Add(*m.pine, kLeaves, {0, 1.75f, 0}, {0.66f, 0.6f, 0.66f}, Turn(60, {0, 1, 0}));
}

// Every lump is a shade of `own`, so the same shape serves both stone and white eggs.
void Rock(MeshBuilder& b, const Color& own) {
  const Meshes& m = Shapes();
  b.Add(*m.lump, own, {0, 0.33f, 0}, {0.9f, 0.72f, 0.82f}, Turn(20, {0, 1, 0.3f}));
  b.Add(*m.lump, Shade(own, 0.88f), {0.3f, 0.2f, 0.22f}, {0.45f, 0.4f, 0.42f}, Turn(50, {1, 1, 0}));
  b.Add(*m.lump, Shade(own, 0.94f), {-0.3f, 0.14f, -0.2f}, {0.35f, 0.28f, 0.33f}, Turn(70, {0, 1, 1}));
  b.Add(*m.lump, Shade(own, 1.08f), {-0.05f, 0.62f, 0.05f}, {0.4f, 0.22f, 0.36f}, Turn(15, {1, 0, 0}));
}

void Crystal(MeshBuilder& b, const Color& own, const glm::vec3& at, float height, float width, const glm::quat& turn) {
  const Meshes& m = Shapes();
  // A six-sided column with a pointed cap, standing on `at` and leaning by `turn`.
  const glm::vec3 up = turn * glm::vec3(0, 1, 0);
  // The column takes 70% of the height and the cap 30%. For a height of 0.85 the column is 0.595
  // long and the cap 0.255, centred at 0.595 + 0.1275, so its base meets the column's top.
  const float column = height * 0.7f;
  // Parts are placed by their centre, so the offset is half the column's length along the leaning
  // `up`, not along y. That keeps the foot on `at` at any lean.
  b.Add(*m.prism, own, at + up * (column * 0.5f), {width, column, width}, turn);
  // The cap is lighter than the column and capped at 1: a blue of 0.95 would become 1.2875, while
  // a red of 0.2 becomes 0.35.
  b.Add(*m.spike, Color(std::min(1.0f, own.r * 1.25f + 0.1f), std::min(1.0f, own.g * 1.25f + 0.1f),
                        std::min(1.0f, own.b * 1.25f + 0.1f)),
        at + up * (column + height * 0.15f), {width, height * 0.3f, width}, turn);
}

void Gem(MeshBuilder& b, const Color& own) {
  const Meshes& m = Shapes();
  // The rock reaches up to about 0.27 and the crystals start at 0.15, so their slanted lower ends
  // are buried in it.
  b.Add(*m.lump, kRockDark, {0, 0.12f, 0}, {0.78f, 0.3f, 0.7f}, Turn(25, {0, 1, 0}));
  Crystal(b, own, {0, 0.15f, 0}, 0.85f, 0.22f, kUpright);
  // The negative turn about z leans this crystal towards +x, the side it stands on, so the cluster
  // spreads outwards.
  Crystal(b, own, {0.14f, 0.15f, 0.04f}, 0.55f, 0.16f, Turn(-28, {0, 0, 1}));
  Crystal(b, own, {-0.13f, 0.15f, -0.06f}, 0.5f, 0.15f, Turn(26, {1, 0, 1}));
  Crystal(b, own, {0.02f, 0.15f, 0.15f}, 0.4f, 0.13f, Turn(30, {1, 0, -0.3f}));
}

void Cactus(MeshBuilder& b, const Color& own) {
  const Meshes& m = Shapes();
  const Color rib = Shade(own, 0.82f);
  // The stem runs from 0 to 1.2, and the lump centred on its top edge rounds it off. The arms end
  // the same way.
  b.Add(*m.prism, own, {0, 0.6f, 0}, {0.34f, 1.2f, 0.34f});
  b.Add(*m.lump, own, {0, 1.2f, 0}, {0.34f, 0.3f, 0.34f});
  // Arms: out sideways, then up, each with a rounded end.
  b.Add(*m.prism, rib, {0.24f, 0.62f, 0}, {0.16f, 0.22f, 0.16f}, Turn(90, {0, 0, 1}));
  // The upright begins at 0.61, level with the centre of the sideways piece, whose outer end
  // reaches past the upright's middle at x = 0.33. Moving one without the other opens a gap at the
  // elbow.
  b.Add(*m.prism, own, {0.33f, 0.82f, 0}, {0.18f, 0.42f, 0.18f});
  b.Add(*m.lump, own, {0.33f, 1.03f, 0}, {0.18f, 0.16f, 0.18f});
  b.Add(*m.prism, rib, {-0.22f, 0.45f, 0}, {0.14f, 0.2f, 0.14f}, Turn(90, {0, 0, 1}));
  b.Add(*m.prism, own, {-0.3f, 0.6f, 0}, {0.16f, 0.32f, 0.16f});
  b.Add(*m.lump, own, {-0.3f, 0.76f, 0}, {0.16f, 0.14f, 0.16f});
  b.Add(*m.lump, {0.95f, 0.45f, 0.6f}, {0, 1.36f, 0}, {0.14f, 0.1f, 0.14f});  // a flower on top
}

void Iron(MeshBuilder& b, const Color& own) {
  const Meshes& m = Shapes();
  const Color rust{0.7f, 0.4f, 0.22f};
  b.Add(*m.lump, kRockDark, {0, 0.36f, 0}, {0.92f, 0.75f, 0.88f}, Turn(30, {0, 1, 0.2f}));
  b.Add(*m.lump, kRock, {-0.3f, 0.18f, 0.25f}, {0.4f, 0.34f, 0.38f}, Turn(60, {1, 0, 1}));
  // The cubes are centred close to the boulder's surface, so part of each stays buried and they
  // read as ore in the rock.
  b.Add(*m.box, own, {0.26f, 0.6f, 0.18f}, glm::vec3(0.24f), Turn(30, {1, 1, 0}));
  b.Add(*m.box, Shade(own, 1.3f), {-0.18f, 0.66f, -0.2f}, glm::vec3(0.2f), Turn(50, {0, 1, 1}));
  b.Add(*m.box, rust, {0.05f, 0.74f, 0.28f}, glm::vec3(0.14f), Turn(20, {1, 0, 1}));
  b.Add(*m.box, own, {0.34f, 0.3f, -0.2f}, glm::vec3(0.16f), Turn(40, {0, 1, 1}));
}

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
    // Takes wood and planks, and also any type added later without a case of its own.
    default:
      return SourceModel::Tree;
  }
}

// The source models, their loose pieces, the flying copies and the sawmill's planks all read their
// colour here, so one change recolours them together. The tree's bark and leaves are the
// exception, with fixed colours.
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
  // Reached only by a value outside the cases above. Without a default label, compilers that check
  // enum switches can point out a type that has no colour.
  return Color::White();
}

// Width, height and depth of roughly what stands there, in the model's own units. It is not the
// exact outline: the tree's crown is 1.25 wide, but its volume is only 0.6, close to the trunk.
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
  // The mesh goes on a child of this object, so the caller can switch or move the whole model
  // through the returned pointer without touching `root`.
  engine::SceneObject* full = root.GetScene().CreateObject(root.Name() + " model", &root.GetTransform());
  const Color own = ResourceColor(type);
  // Both numbers are needed: the shape comes from `model` and the colour from `type`. With the
  // shape alone, a red gem would show the blue mesh if a blue one had been added first.
  const std::string key = "source/" + std::to_string(static_cast<int>(model)) + "/" + std::to_string(static_cast<int>(type));
  // Captures by value because the recipe may run long after this call has returned.
  const Model& mesh = Cached(key, [model, own](MeshBuilder& b) {
    switch (model) {
      case SourceModel::Tree: Tree(b); break;
      case SourceModel::Rock: Rock(b, own); break;
      case SourceModel::Gem: Gem(b, own); break;
      case SourceModel::Cactus: Cactus(b, own); break;
      case SourceModel::Iron: Iron(b, own); break;
    }
  });
  AddModelPart(*full, "Model", mesh);
  return full;
}

// Builds the source again as four separate groups, bottom first. They use the plain shared shapes
// with a coloured material each, not one merged mesh, because the pieces must move apart.
std::vector<PiceController*> AddSourcePieces(engine::SceneObject& root, SourceModel model, ResourceType type) {
  struct Piece {
    // Points into the object returned by Shapes(), which outlives this call.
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
      // Trunk halves from 0 to 0.5 and 0.5 to 0.9, then cones from 0.8 to 1.7 and 1.5 to 2.1. Keep
      // this order when adding pieces: the returned list follows it.
      pieces = {{&m.cylinder, kBark, {0, 0.25f, 0}, {0.3f, 0.5f, 0.3f}},
                {&m.cylinder, kBark, {0, 0.7f, 0}, {0.26f, 0.4f, 0.26f}},
                {&m.cone, kLeaves, {0, 1.25f, 0}, {1.2f, 0.9f, 1.2f}},
                {&m.cone, kLeaves, {0, 1.8f, 0}, {0.8f, 0.6f, 0.8f}}};
      break;
    case SourceModel::Cactus:
      // Capsules are 2 tall before scaling, so the first one covers 0 to 0.6 and the next 0.45 to
      // 1.05. The third is the side arm.
      pieces = {{&m.capsule, own, {0, 0.3f, 0}, {0.4f, 0.3f, 0.4f}},
                {&m.capsule, own, {0, 0.75f, 0}, {0.38f, 0.3f, 0.38f}},
                {&m.capsule, own, {0.25f, 0.9f, 0}, {0.18f, 0.25f, 0.18f}},
                {&m.capsule, own, {0, 1.2f, 0}, {0.34f, 0.25f, 0.34f}}};
      break;
    default: {
      // Rock, gem and iron share one layout. For a rock all four pieces have its own colour; for
      // the others the two lower ones are grey stone.
      const Color base = model == SourceModel::Rock ? own : kRock;
      // The upper pair shows what the source holds: cones for gems, cubes for iron, and balls for
      // a rock.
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
    // Kinematic, so gravity and collisions do not move the piece; it stays put until code moves
    // it.
    part->AddComponent<engine::Rigidbody>()->SetKinematic(true);
    part->AddComponent<engine::MeshCollider>();  // no shape: a flying piece passes through everything
    // The controller sits on the group, while the body and collider are on its child. The list
    // keeps the order of `pieces`, so index 0 is the lowest one.
    groups.push_back(group->AddComponent<PiceController>());
  }
  return groups;
}

engine::Template ResourceCopyTemplate(ResourceType type) {
  return engine::Template(ResourceTypeName(type) + " copy", [type](engine::SceneObject& root) {
    // The shapes are about one unit wide, so a copy comes out about a quarter of a unit wide.
    root.GetTransform().SetLocalScale(glm::vec3(0.25f));
    // Boxes for wood and planks, balls for the rest. These are the shared meshes, so a copy adds
    // no geometry of its own.
    root.AddComponent<engine::MeshFilter>()->SetMesh(type == ResourceType::Wood || type == ResourceType::Plank
                                                         ? Shapes().box
                                                         : Shapes().ball);
    root.AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<engine::Material>(ResourceTypeName(type), ResourceColor(type)));
  });
}

// ---- figures -------------------------------------------------------------------------------

namespace {

/// How a walking figure looks; the character and the enemies are built from it.
struct Figure {
  // These have no values here, unlike the proportions below, so each figure function sets all six.
  Color skin, top, trim, legs, boots, hair;
  float width = 0.44f;       // across the shoulders
  float hip = -0.42f;        // where the legs hang from (feet at -1)
  float shoulder = 0.16f;    // where the arms hang from
  float head = 0.46f;        // the head's centre
  float headSize = 0.42f;
  // Chooses the details as well as the colours: narrow yellow eyes, a helmet and horns in place of
  // hair and a pack, and forearms in the trim colour.
  bool enemy = false;
};

// Sets colours only and keeps the default proportions.
Figure CharacterFigure() {
  Figure f;
  f.skin = {0.98f, 0.82f, 0.66f};
  f.top = {0.95f, 0.62f, 0.24f};
  f.trim = {0.55f, 0.36f, 0.18f};
  f.legs = {0.28f, 0.36f, 0.56f};
  f.boots = {0.36f, 0.24f, 0.15f};
  f.hair = {0.45f, 0.27f, 0.12f};
  return f;
}

Figure EnemyFigure() {
  Figure f;
  f.skin = {0.52f, 0.64f, 0.36f};
  f.top = {0.58f, 0.16f, 0.2f};
  f.trim = {0.3f, 0.3f, 0.33f};
  f.legs = {0.3f, 0.24f, 0.22f};
  f.boots = {0.2f, 0.18f, 0.18f};
  f.hair = {0.36f, 0.37f, 0.4f};  // the helmet
  // Wider and lower than the character: hips at -0.5 leave legs 0.5 long instead of 0.58, and the
  // head sits 0.12 lower.
  f.width = 0.56f;
  f.hip = -0.5f;
  f.shoulder = 0.08f;
  f.head = 0.34f;
  f.headSize = 0.38f;
  f.enemy = true;
  return f;
}

void Body(MeshBuilder& b, const Figure& f) {
  const Meshes& m = Shapes();
  // Derived from the shoulder and hip so the torso always covers both joints. The character gets
  // 0.26 down to -0.46 and the enemy 0.18 down to -0.54, so both torsos are 0.72 tall.
  const float torsoTop = f.shoulder + 0.1f, torsoBottom = f.hip - 0.04f;
  const float torso = torsoTop - torsoBottom;
  b.Add(*m.box, f.top, {0, (torsoTop + torsoBottom) * 0.5f, 0}, {f.width * 0.82f, torso, 0.28f});
  b.Add(*m.box, f.trim, {0, torsoBottom + 0.06f, 0}, {f.width * 0.86f, 0.08f, 0.3f});  // belt
  b.Add(*m.box, kGold, {0, torsoBottom + 0.06f, 0.15f}, {0.08f, 0.06f, 0.02f});      // its buckle
  b.Add(*m.box, f.legs, {0, f.hip + 0.02f, 0}, {f.width * 0.72f, 0.12f, 0.26f});     // hips
  b.Add(*m.prism, f.skin, {0, torsoTop + 0.04f, 0}, {0.14f, 0.1f, 0.14f});          // neck
  const glm::vec3 head(0, f.head, 0.02f);
  b.Add(*m.ball, f.skin, head, {f.headSize, f.headSize * 1.02f, f.headSize * 0.95f});
  // Half the head's width; the face and headgear are placed in multiples of it, so they follow a
  // change of headSize. For the character 0.9 of it is 0.189, which leaves the eyes just proud of
  // the face.
  const float r = f.headSize * 0.5f;
  // Eyes and nose on the front (+z).
  const Color eye = f.enemy ? Color{1.0f, 0.85f, 0.2f} : kDark;
  b.Add(*m.box, eye, head + glm::vec3(0.075f, 0.03f, r * 0.9f), {0.05f, f.enemy ? 0.03f : 0.06f, 0.03f});
  b.Add(*m.box, eye, head + glm::vec3(-0.075f, 0.03f, r * 0.9f), {0.05f, f.enemy ? 0.03f : 0.06f, 0.03f});
  b.Add(*m.lump, Shade(f.skin, 0.9f), head + glm::vec3(0, -0.03f, r * 0.98f), {0.07f, 0.08f, f.enemy ? 0.12f : 0.07f});
  if (f.enemy) {
    // An iron helmet with two horns, a brow over angry eyes, spiked shoulder guards.
    b.Add(*m.ball, f.hair, head + glm::vec3(0, r * 0.35f, -0.01f), {f.headSize * 1.08f, f.headSize * 0.7f, f.headSize * 1.05f});
    b.Add(*m.box, f.hair, head + glm::vec3(0, 0.08f, r * 0.85f), {f.headSize * 0.8f, 0.05f, 0.06f});
    const Color horn{0.92f, 0.88f, 0.76f};
    // The turns have opposite signs so the two horns lean outwards, each to its own side.
    b.Add(*m.spike, horn, head + glm::vec3(r * 1.05f, r * 0.75f, 0), {0.09f, 0.3f, 0.09f}, Turn(-40, {0, 0, 1}));
    b.Add(*m.spike, horn, head + glm::vec3(-r * 1.05f, r * 0.75f, 0), {0.09f, 0.3f, 0.09f}, Turn(40, {0, 0, 1}));
    for (float side : {1.0f, -1.0f}) {
      const glm::vec3 pad(side * f.width * 0.5f, f.shoulder + 0.08f, 0);
      b.Add(*m.lump, f.trim, pad, {0.2f, 0.14f, 0.22f});
      b.Add(*m.spike, kMetal, pad + glm::vec3(0, 0.1f, 0), {0.06f, 0.14f, 0.06f});
    }
  } else {
    // Hair with a fringe, and a pack on the back for what the character gathers.
    b.Add(*m.ball, f.hair, head + glm::vec3(0, r * 0.38f, -0.03f), {f.headSize * 1.06f, f.headSize * 0.68f, f.headSize * 1.02f});
    b.Add(*m.box, f.hair, head + glm::vec3(0.03f, r * 0.62f, r * 0.72f), {f.headSize * 0.7f, 0.07f, 0.08f}, Turn(-8, {0, 0, 1}));
    // The torso's back is at z = -0.14 and the pack is 0.16 deep around -0.22, so its front just
    // touches the back. A deeper torso needs the pack moved.
    b.Add(*m.box, f.trim, {0, (torsoTop + torsoBottom) * 0.5f + 0.04f, -0.22f}, {f.width * 0.62f, torso * 0.72f, 0.16f});
    b.Add(*m.box, Shade(f.trim, 0.8f), {0, torsoTop - 0.02f, -0.22f}, {f.width * 0.64f, 0.07f, 0.18f});
    b.Add(*m.cylinder, {0.62f, 0.2f, 0.18f}, {0, torsoBottom + 0.02f, -0.24f}, {0.12f, f.width * 0.6f, 0.12f},
          Turn(90, {0, 0, 1}));  // a bedroll under the pack
  }
}

/// An arm hanging from its pivot (the shoulder) down to the hand at -0.55.
void Arm(MeshBuilder& b, const Figure& f) {
  // The origin is the shoulder, so rotating the part swings the whole arm. The two boxes overlap
  // from -0.25 to -0.29 to leave no gap at the elbow.
  const Meshes& m = Shapes();
  b.Add(*m.box, f.top, {0, -0.14f, 0}, {0.13f, 0.3f, 0.14f});
  b.Add(*m.box, f.enemy ? f.trim : f.skin, {0, -0.38f, 0}, {0.11f, 0.26f, 0.12f});
  // The hand's centre must match the grip's position in AddFigure, or tools will float beside it.
  b.Add(*m.lump, f.skin, {0, -0.53f, 0}, glm::vec3(0.13f));
}

/// A leg hanging from the hip down to the foot at `length` below it.
void Leg(MeshBuilder& b, const Figure& f, float length) {
  const Meshes& m = Shapes();
  // The last 0.12 is left to the boot. For a length of 0.58 this box ends at -0.46 while the boot
  // spans -0.44 to -0.58, so they overlap slightly and the sole lands exactly at `length`.
  b.Add(*m.box, f.legs, {0, -(length - 0.12f) * 0.5f, 0}, {0.17f, length - 0.12f, 0.18f});
  b.Add(*m.box, f.boots, {0, -length + 0.07f, 0.04f}, {0.19f, 0.14f, 0.26f});
}

// Tools hang from the hand along the arm (-y); the cutting side faces back (-z), which is the way
// the head moves as the arm comes down from over the head.
void Axe(MeshBuilder& b) {
  const Meshes& m = Shapes();
  // The handle runs from 0.03 above the grip to 0.63 below it, so the hand holds its very end.
  b.Add(*m.prism, kWood, {0, -0.3f, 0}, {0.05f, 0.66f, 0.05f});
  b.Add(*m.box, kMetalDark, {0, -0.56f, -0.09f}, {0.05f, 0.16f, 0.2f});
  b.Add(*m.box, kMetal, {0, -0.56f, -0.2f}, {0.04f, 0.22f, 0.05f});
}

void Pick(MeshBuilder& b) {
  const Meshes& m = Shapes();
  b.Add(*m.prism, kWood, {0, -0.3f, 0}, {0.05f, 0.66f, 0.05f});
  b.Add(*m.box, kMetalDark, {0, -0.6f, 0}, {0.07f, 0.08f, 0.12f});
  // The two prongs mirror each other and are tilted so that both tips bend away from the hand.
  b.Add(*m.box, kMetal, {0, -0.58f, -0.15f}, {0.045f, 0.05f, 0.22f}, Turn(-12, {1, 0, 0}));
  b.Add(*m.box, kMetal, {0, -0.58f, 0.15f}, {0.045f, 0.05f, 0.22f}, Turn(12, {1, 0, 0}));
}

void Sword(MeshBuilder& b) {
  const Meshes& m = Shapes();
  // The hilt is centred on the grip, so the hand closes around its middle.
  b.Add(*m.prism, kWoodDark, {0, 0.0f, 0}, {0.05f, 0.14f, 0.05f});
  b.Add(*m.box, kGold, {0, -0.08f, 0}, {0.07f, 0.04f, 0.24f});
  b.Add(*m.box, kMetal, {0, -0.44f, 0}, {0.025f, 0.66f, 0.09f});
  b.Add(*m.spike, kMetal, {0, -0.82f, 0}, {0.09f, 0.12f, 0.025f}, Turn(180, {1, 0, 0}));
}

// Plain pointers to objects that are children of the model. The struct only carries them from
// AddFigure to AddPosedFigure.
struct Rig {
  engine::SceneObject* leftArm;
  engine::SceneObject* rightArm;
  engine::SceneObject* leftLeg;
  engine::SceneObject* rightLeg;
  engine::SceneObject* grip;
};

Rig AddFigure(engine::SceneObject& model, const Figure& f, const std::string& key) {
  // `key` must differ for each Figure: the cache looks at the key alone, so reusing one would show
  // the first figure's body and limbs.
  AddModelPart(model, "Body", Cached(key + "/body", [f](MeshBuilder& b) { Body(b, f); }));
  const Model& arm = Cached(key + "/arm", [f](MeshBuilder& b) { Arm(b, f); });
  // Feet are at -1, so the leg is what remains below the hip: 1 - 0.42 = 0.58 for the character. A
  // hip at -1 or lower would leave no leg.
  const float legLength = 1.0f + f.hip;
  const Model& leg = Cached(key + "/leg", [f, legLength](MeshBuilder& b) { Leg(b, f, legLength); });
  Rig rig{};
  const float shoulderX = f.width * 0.5f + 0.06f;
  // Both arms share one mesh but are separate objects, so each can be posed alone. The same goes
  // for the legs.
  rig.leftArm = AddModelPart(model, "Left arm", arm, {-shoulderX, f.shoulder, 0});
  rig.rightArm = AddModelPart(model, "Right arm", arm, {shoulderX, f.shoulder, 0});
  // Half the leg's width of 0.17, so the two legs meet at the middle without overlapping.
  rig.leftLeg = AddModelPart(model, "Left leg", leg, {-0.085f, f.hip, 0});
  rig.rightLeg = AddModelPart(model, "Right leg", leg, {0.085f, f.hip, 0});
  // A child of the right arm, so whatever hangs from it follows the swing.
  rig.grip = model.GetScene().CreateObject("Grip", &rig.rightArm->GetTransform());
  rig.grip->GetTransform().SetLocalPosition({0, -0.53f, 0});
  return rig;
}

engine::SceneObject* AddTool(engine::SceneObject& grip, const std::string& name, void (*build)(MeshBuilder&)) {
  // The name is also the cache key, so the character and the enemies share one sword mesh. Two
  // different tools must not use the same name.
  engine::SceneObject* tool = AddModelPart(grip, name, Cached("tool/" + name, build));
  // Starts hidden; UnitLook::OnFrame shows it once a matching weapon is held.
  tool->SetActive(false);
  return tool;
}

}  // namespace

// The right arm's angle in degrees, where 0 is hanging and 90 is straight ahead. It starts and
// ends at 40, so a repeated attack does not jump.
float UnitLook::SwingAngle(float time) {
  // Negative time counts as 0, and longer times wrap round, so the swing repeats every
  // kAttackLength.
  const float t = std::fmod(std::max(time, 0.0f), UnitClips::kAttackLength);
  const auto ease = [](float a, float b, float s) {
    // Clamped smoothstep: slow at both ends, fastest in the middle. Halfway through the lift it
    // gives 40 + 125 * 0.5 = 102.5.
    s = std::clamp(s, 0.0f, 1.0f);
    return a + (b - a) * s * s * (3.0f - 2.0f * s);
  };
  // Lifted behind the head before the blade starts to cut, down through the hit window, back up.
  const float lift = UnitClips::kAttackAt * 0.8f;
  // The lift takes the first 80% of the time before kAttackAt; the arm then holds at 165 for the
  // remaining 20%.
  if (t < lift) return ease(40.0f, 165.0f, t / lift);
  if (t < UnitClips::kAttackAt) return 165.0f;
  // The checks before each division keep its divisor above zero: this line is reached only when
  // kAttackAt <= t < kSwingAt, and the next only when kSwingAt <= t < kAttackLength.
  if (t < UnitClips::kSwingAt) return ease(165.0f, 25.0f, (t - UnitClips::kAttackAt) / (UnitClips::kSwingAt - UnitClips::kAttackAt));
  return ease(25.0f, 40.0f, (t - UnitClips::kSwingAt) / (UnitClips::kAttackLength - UnitClips::kSwingAt));
}

void UnitLook::Show(engine::SceneObject* tool, bool shown) {
  // Accepts null because an enemy has no axe or pick. The state is compared first since this runs
  // every frame and the tool seldom changes.
  if (tool && tool->ActiveSelf() != shown) tool->SetActive(shown);
}

void UnitLook::OnFrame() {
  const engine::Camera* camera = engine::Camera::Main();
  // The limbs and the shown tool keep their last state until the camera draws again. Both are
  // worked out from the current state and time alone, so nothing has to be caught up.
  if (!camera || !camera->RecentlyDrawn()) return;  // nobody sees the limbs
  const engine::Animator* a = animator.Get();
  // Without an animator the state is empty and the time 0, which falls through to the resting pose
  // with both arms at 6 degrees.
  const std::string state = a ? a->CurrentState() : std::string();
  const float time = a ? a->StateTime() : 0.0f;
  // `legs` stays 0 while attacking or resting, so the legs hang straight; walking and swimming set
  // it.
  float right = 8.0f, left = 8.0f, legs = 0.0f;
  if (state == "Attack") {
    right = SwingAngle(time);
    left = 20.0f;
  } else if (state == "Walk") {
    // One full stride takes 0.6 of state time. The arms swing against each other, up to 28 degrees
    // either way.
    const float s = std::sin(time / 0.6f * glm::two_pi<float>());
    right = 28.0f * s;
    left = -28.0f * s;
    legs = 30.0f * s;
  } else if (state == "Swim") {
    const float s = std::sin(time / 1.2f * glm::two_pi<float>());
    // The arms stroke in turn between 60 and 160 degrees, one reaching up as the other pulls down.
    right = 110.0f + 50.0f * s;
    left = 110.0f - 50.0f * s;
    legs = 15.0f * s;
  } else {
    // A slow sway of both arms together, between 3 and 9 degrees.
    left = right = 6.0f + 3.0f * std::sin(time * 2.5f);
  }
  // Raising a limb forward turns it about the side axis, from hanging (-y) towards ahead (+z).
  const auto pose = [](engine::SceneObject* limb, float degrees) {
    // The minus sign is needed because a positive turn about +x carries a hanging limb backwards,
    // towards -z.
    if (limb) limb->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(-degrees), glm::vec3(1, 0, 0)));
  };
  pose(rightArm.Get(), right);
  pose(leftArm.Get(), left);
  // Opposite in sign to the right arm, so while walking the right arm goes forward together with
  // the left leg.
  pose(rightLeg.Get(), -legs);
  pose(leftLeg.Get(), legs);

  // A switcher takes precedence over the fixed weapon. It is asked every frame, so a change of
  // weapon shows without any notification.
  const Weapon* held = switcher ? switcher->CurrentWeapon() : weapon.Get();
  const bool shown = held && held->Visibility();
  // With nothing held, Axe is only a filler: `shown` is false then, so all the tools are hidden.
  const WeaponType kind = held ? held->GetWeaponType() : WeaponType::Axe;
  // The three tests exclude each other, so at most one tool is visible, and none for a weapon of
  // another kind.
  Show(axe.Get(), shown && kind == WeaponType::Axe);
  Show(pick.Get(), shown && kind == WeaponType::Pick);
  Show(sword.Get(), shown && kind == WeaponType::Sword);
}

/// The figure with the look that poses its limbs; tools go into the returned grip.
UnitLook* AddPosedFigure(engine::SceneObject& model, const Figure& figure, const std::string& key,
                         engine::Animator* animator, engine::SceneObject*& grip) {
  const Rig rig = AddFigure(model, figure, key);
  auto* look = model.AddComponent<UnitLook>();
  look->animator = animator;
  look->leftArm = rig.leftArm;
  look->rightArm = rig.rightArm;
  look->leftLeg = rig.leftLeg;
  look->rightLeg = rig.rightLeg;
  // Handed back separately because UnitLook keeps no reference to it, and the callers need it to
  // attach the tools.
  grip = rig.grip;
  return look;
}

void AddCharacterModel(engine::SceneObject& model, engine::Animator* animator, WeaponSwitcher* switcher) {
  engine::SceneObject* grip = nullptr;
  UnitLook* look = AddPosedFigure(model, CharacterFigure(), "character", animator, grip);
  look->switcher = switcher;
  // All the tools are made up front and hidden, so switching weapons only toggles objects.
  look->axe = AddTool(*grip, "Axe", Axe);
  look->pick = AddTool(*grip, "Pick", Pick);
  look->sword = AddTool(*grip, "Sword", Sword);
}

void AddEnemyModel(engine::SceneObject& model, engine::Animator* animator, Weapon* sword) {
  engine::SceneObject* grip = nullptr;
  UnitLook* look = AddPosedFigure(model, EnemyFigure(), "enemy", animator, grip);
  // A fixed weapon and no switcher. The only tool made is a sword, so it appears only while this
  // weapon is visible and of type Sword.
  look->weapon = sword;
  look->sword = AddTool(*grip, "Sword", Sword);
}

// ---- NPCs and machines ----------------------------------------------------------------------

namespace {

/// A standing person with feet at the origin, arms at the sides; the NPCs' bodies.
void Person(MeshBuilder& b, const Color& skin, const Color& coat, const Color& legs, const Color& hair, float coatLength) {
  const Meshes& m = Shapes();
  b.Add(*m.box, legs, {0.09f, 0.3f, 0}, {0.16f, 0.6f, 0.18f});
  b.Add(*m.box, legs, {-0.09f, 0.3f, 0}, {0.16f, 0.6f, 0.18f});
  b.Add(*m.box, kDark, {0.09f, 0.05f, 0.04f}, {0.18f, 0.1f, 0.26f});
  b.Add(*m.box, kDark, {-0.09f, 0.05f, 0.04f}, {0.18f, 0.1f, 0.26f});
  // The coat: a widening skirt below the waist and a body above.
  const float waist = 0.95f;
  // Centred half a coat length below the waist, so the top stays at 0.95 for any length: 0.8
  // reaches down to 0.15, and 0.55 to 0.4.
  b.Add(*m.frustum, coat, {0, waist - coatLength * 0.5f, 0}, {0.5f, coatLength, 0.4f}, Turn(180, {1, 0, 0}));
  b.Add(*m.box, coat, {0, 1.12f, 0}, {0.42f, 0.38f, 0.28f});
  for (float side : {1.0f, -1.0f}) {
    b.Add(*m.box, coat, {side * 0.27f, 1.08f, 0.02f}, {0.12f, 0.4f, 0.13f}, Turn(side * 8.0f, {0, 0, 1}));
    b.Add(*m.lump, skin, {side * 0.3f, 0.85f, 0.03f}, glm::vec3(0.12f));
  }
  b.Add(*m.prism, skin, {0, 1.34f, 0}, {0.13f, 0.08f, 0.13f});
  b.Add(*m.ball, skin, {0, 1.55f, 0.02f}, {0.4f, 0.42f, 0.38f});
  b.Add(*m.box, kDark, {0.07f, 1.58f, 0.2f}, {0.045f, 0.055f, 0.02f});
  b.Add(*m.box, kDark, {-0.07f, 1.58f, 0.2f}, {0.045f, 0.055f, 0.02f});
  b.Add(*m.lump, Shade(skin, 0.9f), {0, 1.53f, 0.21f}, {0.07f, 0.08f, 0.07f});
  // An alpha of 0 means no hair; Trader passes that, as its hat covers the head.
  if (hair.a > 0.0f) b.Add(*m.ball, hair, {0, 1.64f, -0.03f}, {0.43f, 0.3f, 0.41f});
}

void Trader(MeshBuilder& b) {
  const Meshes& m = Shapes();
  const Color skin{0.86f, 0.64f, 0.46f}, robe{0.16f, 0.55f, 0.55f}, sash{0.85f, 0.55f, 0.18f};
  Person(b, skin, robe, {0.4f, 0.3f, 0.22f}, Color(0, 0, 0, 0), 0.8f);
  b.Add(*m.box, sash, {0, 0.96f, 0}, {0.46f, 0.08f, 0.32f});
  b.Add(*m.lump, {0.92f, 0.9f, 0.86f}, {0, 1.42f, 0.17f}, {0.26f, 0.2f, 0.12f});  // a beard
  // A wide straw hat.
  const Color straw{0.9f, 0.78f, 0.45f};
  b.Add(*m.disc, straw, {0, 1.72f, 0}, {0.78f, 0.04f, 0.78f});
  b.Add(*m.frustum, straw, {0, 1.83f, 0}, {0.38f, 0.2f, 0.38f});
  // The band is slightly wider than the crown, 0.39 against 0.38, so it shows around it instead of
  // vanishing inside.
  b.Add(*m.disc, {0.7f, 0.2f, 0.2f}, {0, 1.76f, 0}, {0.39f, 0.05f, 0.39f});
  // The stall beside: a crate of goods, a sack and a coin.
  b.Add(*m.box, kWood, {0.62f, 0.22f, 0.1f}, {0.46f, 0.44f, 0.4f});
  b.Add(*m.box, kWoodDark, {0.62f, 0.22f, 0.31f}, {0.48f, 0.06f, 0.02f});
  // The crate's top is at 0.44 and the goods are centred at 0.5, so they sink in slightly and look
  // as if they rest on it.
  b.Add(*m.lump, {0.9f, 0.2f, 0.25f}, {0.52f, 0.5f, 0.12f}, glm::vec3(0.16f));
  b.Add(*m.lump, {0.3f, 0.7f, 0.3f}, {0.7f, 0.5f, 0.02f}, glm::vec3(0.15f));
  b.Add(*m.lump, {0.95f, 0.8f, 0.3f}, {0.66f, 0.5f, 0.22f}, glm::vec3(0.13f));
  b.Add(*m.ball, {0.78f, 0.66f, 0.45f}, {-0.55f, 0.22f, 0.05f}, {0.38f, 0.44f, 0.36f});
  b.Add(*m.prism, {0.62f, 0.5f, 0.32f}, {-0.55f, 0.46f, 0.05f}, {0.14f, 0.1f, 0.14f});
}

void Scientist(MeshBuilder& b) {
  const Meshes& m = Shapes();
  const Color skin{0.96f, 0.8f, 0.66f}, coat{0.95f, 0.95f, 0.93f};
  Person(b, skin, coat, {0.25f, 0.27f, 0.35f}, {0.78f, 0.78f, 0.8f}, 0.55f);
  // Wild grey hair, round glasses, a tie, and a flask of something green held up.
  const Color hair{0.8f, 0.8f, 0.82f};
  b.Add(*m.lump, hair, {0.2f, 1.6f, -0.02f}, {0.14f, 0.18f, 0.2f});
  b.Add(*m.lump, hair, {-0.2f, 1.6f, -0.02f}, {0.14f, 0.18f, 0.2f});
  b.Add(*m.lump, hair, {0, 1.56f, -0.18f}, {0.3f, 0.24f, 0.14f});
  // A disc lies flat, so each lens is turned 90 degrees about x to face forward.
  for (float side : {1.0f, -1.0f})
    b.Add(*m.disc, {0.2f, 0.2f, 0.25f}, {side * 0.08f, 1.58f, 0.21f}, {0.11f, 0.02f, 0.11f}, Turn(90, {1, 0, 0}));
  b.Add(*m.box, {0.2f, 0.2f, 0.25f}, {0, 1.58f, 0.215f}, {0.06f, 0.015f, 0.015f});
  b.Add(*m.box, {0.8f, 0.2f, 0.25f}, {0, 1.14f, 0.145f}, {0.07f, 0.28f, 0.02f});
  b.Add(*m.cylinder, {0.75f, 0.9f, 0.95f}, {0.4f, 1.0f, 0.16f}, {0.08f, 0.14f, 0.08f});
  b.Add(*m.cone, {0.75f, 0.9f, 0.95f}, {0.4f, 0.86f, 0.16f}, {0.2f, 0.16f, 0.2f}, Turn(180, {1, 0, 0}));
  b.Add(*m.cone, {0.3f, 0.95f, 0.4f}, {0.4f, 0.84f, 0.16f}, {0.17f, 0.1f, 0.17f}, Turn(180, {1, 0, 0}));
  // A small bench with a burner beside.
  b.Add(*m.box, kMetalDark, {-0.62f, 0.5f, 0.05f}, {0.5f, 0.05f, 0.4f});
  // The legs stand evenly around the bench's centre at x = -0.62, z = 0.05 and reach up to the top
  // at 0.5.
  for (float x : {-0.82f, -0.42f})
    for (float z : {-0.1f, 0.2f}) b.Add(*m.box, kMetalDark, {x, 0.25f, z}, {0.04f, 0.5f, 0.04f});
  b.Add(*m.cylinder, {0.9f, 0.35f, 0.3f}, {-0.62f, 0.62f, 0.05f}, {0.12f, 0.18f, 0.12f});
  b.Add(*m.ball, {0.4f, 0.55f, 0.95f}, {-0.72f, 0.6f, -0.08f}, glm::vec3(0.14f));
}

void Sawmill(MeshBuilder& b) {
  const Meshes& m = Shapes();
  // A bench on four legs with a log waiting on it, planks stacked beside, a roof on two posts.
  b.Add(*m.box, kWood, {0, 0.55f, 0}, {1.3f, 0.1f, 0.6f});
  for (float x : {-0.55f, 0.55f})
    for (float z : {-0.22f, 0.22f}) b.Add(*m.box, kWoodDark, {x, 0.25f, z}, {0.1f, 0.5f, 0.1f});
  // Turned to lie along x, so its 0.6 height becomes its length, from -0.65 to -0.05. The pale
  // disc at -0.05 is its cut end and must move with it.
  b.Add(*m.prism, kBark, {-0.35f, 0.72f, 0}, {0.26f, 0.6f, 0.26f}, Turn(90, {0, 0, 1}));
  b.Add(*m.disc, {0.9f, 0.72f, 0.48f}, {-0.05f, 0.72f, 0}, {0.26f, 0.02f, 0.26f}, Turn(90, {0, 0, 1}));
  const Color plank = ResourceColor(ResourceType::Plank);
  // Planks lie 0.08 apart and are 0.07 thick, so a thin gap shows between them. They are turned by
  // -4, 0 and 4 degrees, and the middle one is darker.
  for (int i = 0; i < 3; ++i)
    b.Add(*m.box, i % 2 ? Shade(plank, 0.9f) : plank, {0.05f, 0.06f + 0.08f * i, 0.52f}, {1.1f, 0.07f, 0.22f},
          Turn(4.0f * (i - 1), {0, 1, 0}));
  for (float x : {-0.7f, 0.7f}) b.Add(*m.box, kWoodDark, {x, 0.7f, -0.38f}, {0.1f, 1.4f, 0.1f});
  // The negative tilt raises the front edge, so the roof slopes down towards the posts at the
  // back.
  b.Add(*m.box, {0.7f, 0.32f, 0.22f}, {0, 1.42f, -0.2f}, {1.6f, 0.06f, 0.6f}, Turn(-18, {1, 0, 0}));
}

void SawBlade(MeshBuilder& b) {
  const Meshes& m = Shapes();
  // Centred on the origin and facing z, so turning the part about its own z axis spins the blade
  // in place. AddMachineModel supplies its position on the bench.
  b.Add(*m.disc, kMetal, glm::vec3(0.0f), {0.62f, 0.03f, 0.62f}, Turn(90, {1, 0, 0}));
  b.Add(*m.disc, kMetalDark, glm::vec3(0.0f), {0.14f, 0.06f, 0.14f}, Turn(90, {1, 0, 0}));
  for (int i = 0; i < 10; ++i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / 10.0f;
    // A spike points along +y, so it needs 90 degrees less than its place on the rim to point
    // outwards: the tooth at angle 0 sits at +x and is turned by -90.
    b.Add(*m.spike, kMetal, {0.33f * std::cos(a), 0.33f * std::sin(a), 0}, {0.06f, 0.08f, 0.025f},
          Turn(glm::degrees(a) - 90.0f, {0, 0, 1}));
  }
}

void Kiln(MeshBuilder& b) {
  const Meshes& m = Shapes();
  // A brick dome on a stone footing with a chimney, a glowing mouth in front and logs beside.
  b.Add(*m.cylinder, kRockDark, {0, 0.1f, 0}, {1.2f, 0.2f, 1.2f});
  b.Add(*m.frustum, kBrick, {0, 0.45f, 0}, {1.05f, 0.5f, 1.05f});
  b.Add(*m.ball, Shade(kBrick, 1.08f), {0, 0.7f, 0}, {0.78f, 0.7f, 0.78f});
  b.Add(*m.prism, Shade(kBrick, 0.85f), {0.18f, 1.15f, -0.12f}, {0.2f, 0.5f, 0.2f});
  b.Add(*m.prism, kDark, {0.18f, 1.41f, -0.12f}, {0.16f, 0.03f, 0.16f});
  // The mouth is built in layers, each reaching slightly further forward: 0.51 for the dark frame,
  // 0.52 for the glow and 0.535 for the bright core. At equal depth they would hide one another or
  // flicker.
  b.Add(*m.box, kDark, {0, 0.38f, 0.47f}, {0.4f, 0.36f, 0.08f});
  b.Add(*m.box, kGlow, {0, 0.33f, 0.5f}, {0.3f, 0.24f, 0.04f});
  b.Add(*m.box, {1.0f, 0.85f, 0.4f}, {0, 0.27f, 0.52f}, {0.2f, 0.1f, 0.03f});
  b.Add(*m.box, Shade(kBrick, 0.8f), {0, 0.6f, 0.5f}, {0.5f, 0.08f, 0.1f});
  // Logs 0 and 2 lie on the ground at z = -0.1 and 0.18. Log 1 is raised by 0.15 and moved back by
  // 0.14, which puts it on top of log 0.
  for (int i = 0; i < 3; ++i)
    b.Add(*m.prism, i == 1 ? kBarkDark : kBark, {0.75f, 0.1f + (i == 1 ? 0.15f : 0.0f), -0.1f + 0.14f * i - (i == 1 ? 0.14f : 0.0f)},
          {0.14f, 0.6f, 0.14f}, Turn(90, {1, 0, 0}));
}

void Forge(MeshBuilder& b) {
  const Meshes& m = Shapes();
  // An anvil on a stump in front, a stone hearth of glowing coals behind, a hammer on the anvil.
  b.Add(*m.cylinder, kBark, {0.15f, 0.2f, 0.3f}, {0.45f, 0.4f, 0.45f});
  b.Add(*m.disc, {0.8f, 0.62f, 0.4f}, {0.15f, 0.405f, 0.3f}, {0.4f, 0.01f, 0.4f});
  b.Add(*m.box, kMetalDark, {0.15f, 0.5f, 0.3f}, {0.22f, 0.18f, 0.16f});
  b.Add(*m.box, kMetalDark, {0.15f, 0.64f, 0.3f}, {0.5f, 0.12f, 0.22f});
  b.Add(*m.spike, kMetalDark, {0.5f, 0.64f, 0.3f}, {0.12f, 0.26f, 0.12f}, Turn(-90, {0, 0, 1}));
  // The right-hand turn applies first: the handle is laid flat along x, then swung about the
  // vertical. Swapping the two gives a different direction.
  b.Add(*m.prism, kWood, {0.08f, 0.73f, 0.36f}, {0.04f, 0.34f, 0.04f}, Turn(80, {0, 1, 0}) * Turn(90, {0, 0, 1}));
  b.Add(*m.box, kMetal, {-0.08f, 0.74f, 0.36f}, {0.08f, 0.08f, 0.14f}, Turn(-10, {0, 1, 0}));
  b.Add(*m.box, kRock, {-0.1f, 0.32f, -0.35f}, {1.0f, 0.64f, 0.6f});
  b.Add(*m.box, kRockDark, {-0.1f, 0.66f, -0.35f}, {1.06f, 0.06f, 0.66f});
  b.Add(*m.box, kGlow, {-0.1f, 0.7f, -0.35f}, {0.8f, 0.04f, 0.44f});
  // The coals are scattered by a fixed formula, not at random: (i * 7) % 3 - 1 gives -1, 0, 1, -1,
  // 0, so the mesh is the same in every run.
  for (int i = 0; i < 5; ++i)
    b.Add(*m.lump, i % 2 ? Color{1.0f, 0.42f, 0.12f} : Color{0.95f, 0.85f, 0.3f},
          {-0.45f + 0.17f * i, 0.74f, -0.35f + 0.1f * ((i * 7) % 3 - 1)}, glm::vec3(0.12f));
  b.Add(*m.frustum, kRockDark, {-0.1f, 1.05f, -0.45f}, {0.6f, 0.5f, 0.4f});
  b.Add(*m.prism, kRockDark, {-0.1f, 1.45f, -0.45f}, {0.2f, 0.4f, 0.2f});
}

}  // namespace

void AddNpcModel(engine::SceneObject& root, NpcModel model) {
  // Any model other than Trader becomes the scientist. The part name, cache key and recipe all
  // follow this one flag, so they cannot disagree; a third NPC needs all three extended.
  const bool trader = model == NpcModel::Trader;
  AddModelPart(root, trader ? "Trader model" : "Scientist model",
               Cached(trader ? "npc/trader" : "npc/scientist", [trader](MeshBuilder& b) { trader ? Trader(b) : Scientist(b); }));
}

void AddMachineModel(engine::SceneObject& root, MachineModel model) {
  // A value with no case here adds no part, so the machine would stand without a model.
  switch (model) {
    case MachineModel::Sawmill: {
      AddModelPart(root, "Sawmill model", Cached("machine/sawmill", Sawmill));
      // Its own part, so it can turn while the machine works.
      AddModelPart(root, "Blade", Cached("machine/blade", SawBlade), {0.25f, 0.62f, 0});
      break;
    }
    case MachineModel::Kiln:
      AddModelPart(root, "Kiln model", Cached("machine/kiln", Kiln));
      break;
    case MachineModel::Forge:
      AddModelPart(root, "Forge model", Cached("machine/forge", Forge));
      break;
  }
}

// Sets the local scale that gives `worldScale` under the present parent. The result is stored as a
// local scale, so call this again after the parent's scale or the parent itself changes.
void SetWorldScale(engine::SceneObject& object, float worldScale) {
  engine::Transform& t = object.GetTransform();
  const engine::Transform* parent = t.Parent();
  // Only x is read, so the parent is taken to be scaled evenly; under an uneven one the size would
  // be right along x alone.
  const float parentScale = parent ? parent->LossyScale().x : 1.0f;
  // To get 0.5 under a parent scaled by 2, the local scale becomes 0.25. A zero or negative parent
  // scale is not divided by; the wanted scale is then used as it is.
  t.SetLocalScale(glm::vec3(parentScale > 0.0f ? worldScale / parentScale : worldScale));
}
