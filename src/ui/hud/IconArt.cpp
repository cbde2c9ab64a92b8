// The pictures of the resource kinds and tools, and the names a player reads for them.
// Each picture has a silhouette and a main colour no other one shares, so no two are confused even
// small or at a glance; a tool keeps its picture at every level.
#include "ui/hud/IconArt.h"

#include <cmath>
#include <iterator>
#include <vector>

using engine::Color;
using engine::VectorIcon;

namespace {

// Draws every resource kind and tool as a VectorIcon made of boxes, polygons, lines and circles,
// in coordinates from 0 to 1 with y growing downwards. Shapes are laid over each other in the
// order they are added, so the base comes first and shading and highlights follow. Each picture
// has its own function; the two Of overloads build them once into static arrays indexed by enum
// value, and Title supplies the matching words. The brown defined here is the handle of both the
// axe and the pickaxe.
constexpr Color kHandle{0.45f, 0.28f, 0.12f};

VectorIcon Wood() {
  VectorIcon i{"log", {}};
  i.Box({0.08f, 0.32f}, {0.78f, 0.72f}, 0.08f, {0.52f, 0.32f, 0.16f});
  i.Line({{0.16f, 0.45f}, {0.52f, 0.45f}}, 0.03f, {0.38f, 0.22f, 0.10f});
  i.Line({{0.22f, 0.60f}, {0.58f, 0.60f}}, 0.03f, {0.38f, 0.22f, 0.10f});
  // The cut end is three discs on one centre, radius 0.20, 0.12 and 0.06. They must go from large
  // to small, or the biggest would hide the rings.
  i.Circle({0.76f, 0.52f}, 0.20f, {0.86f, 0.68f, 0.44f});
  i.Circle({0.76f, 0.52f}, 0.12f, {0.64f, 0.44f, 0.24f});
  i.Circle({0.76f, 0.52f}, 0.06f, {0.86f, 0.68f, 0.44f});
  return i;
}

VectorIcon Plank() {
  VectorIcon i{"boards", {}};
  const Color board{0.95f, 0.78f, 0.46f}, edge{0.72f, 0.53f, 0.28f}, nail{0.32f, 0.32f, 0.36f};
  i.Polygon({{0.08f, 0.52f}, {0.80f, 0.26f}, {0.86f, 0.42f}, {0.14f, 0.68f}}, board);
  i.Line({{0.14f, 0.68f}, {0.86f, 0.42f}}, 0.03f, edge);
  // The second board is the first one moved by (0.06, 0.20): corner (0.08, 0.52) becomes (0.14,
  // 0.72). Its edge line and nails move by the same amount, so a change to one board has to be
  // repeated on the other. A gap of 0.04 keeps the two apart.
  i.Polygon({{0.14f, 0.72f}, {0.86f, 0.46f}, {0.92f, 0.62f}, {0.20f, 0.88f}}, board);
  i.Line({{0.20f, 0.88f}, {0.92f, 0.62f}}, 0.03f, edge);
  for (glm::vec2 p : {glm::vec2(0.20f, 0.56f), glm::vec2(0.74f, 0.37f), glm::vec2(0.26f, 0.76f), glm::vec2(0.80f, 0.57f)})
    i.Circle(p, 0.025f, nail);
  return i;
}

VectorIcon Stone() {
  VectorIcon i{"boulder", {}};
  i.Polygon({{0.16f, 0.72f}, {0.22f, 0.44f}, {0.42f, 0.24f}, {0.70f, 0.26f}, {0.86f, 0.50f}, {0.82f, 0.74f},
             {0.50f, 0.84f}},
            {0.60f, 0.61f, 0.63f});
  // A light patch on top and a dark one below give the flat outline its volume. The dark patch
  // reuses the outline corners (0.50, 0.84) and (0.82, 0.74) to stay flush with the rim.
  i.Polygon({{0.26f, 0.44f}, {0.42f, 0.30f}, {0.62f, 0.32f}, {0.48f, 0.46f}}, {0.78f, 0.79f, 0.81f});
  i.Polygon({{0.50f, 0.84f}, {0.60f, 0.70f}, {0.86f, 0.56f}, {0.82f, 0.74f}}, {0.44f, 0.45f, 0.47f});
  return i;
}

VectorIcon Iron() {
  VectorIcon i{"ingot", {}};
  i.Polygon({{0.24f, 0.40f}, {0.76f, 0.40f}, {0.86f, 0.54f}, {0.14f, 0.54f}}, {0.52f, 0.60f, 0.76f});
  // The front face starts on the lower edge of the top face, from x 0.14 to 0.86 at y 0.54, so no
  // gap shows between them.
  i.Polygon({{0.14f, 0.54f}, {0.86f, 0.54f}, {0.96f, 0.76f}, {0.04f, 0.76f}}, {0.30f, 0.38f, 0.55f});
  i.Line({{0.30f, 0.45f}, {0.62f, 0.45f}}, 0.03f, {0.78f, 0.84f, 0.92f});
  return i;
}

VectorIcon BlueGem() {
  VectorIcon i{"kite-cut gem", {}};
  const Color facet{0.78f, 0.88f, 1.0f};
  i.Polygon({{0.50f, 0.06f}, {0.88f, 0.36f}, {0.12f, 0.36f}}, {0.46f, 0.66f, 1.0f});
  i.Polygon({{0.12f, 0.36f}, {0.88f, 0.36f}, {0.50f, 0.94f}}, {0.16f, 0.40f, 0.95f});
  // Both facet lines bend at y 0.36, where the two polygons meet, and stop at 0.92, just short of
  // the tip at 0.94, so the stroke does not poke out.
  i.Line({{0.50f, 0.06f}, {0.36f, 0.36f}, {0.50f, 0.92f}}, 0.02f, facet);
  i.Line({{0.50f, 0.06f}, {0.64f, 0.36f}, {0.50f, 0.92f}}, 0.02f, facet);
  return i;
}

VectorIcon RedGem() {
  VectorIcon i{"three round stones", {}};
  const Color red{0.86f, 0.10f, 0.18f}, shine{1.0f, 0.58f, 0.62f};
  // The lower centres are 0.42 apart, exactly two radii of 0.21, so those stones touch without
  // overlapping. The smaller red disc leaves a dark rim of 0.03.
  for (glm::vec2 c : {glm::vec2(0.50f, 0.30f), glm::vec2(0.29f, 0.67f), glm::vec2(0.71f, 0.67f)}) {
    i.Circle(c, 0.21f, {0.55f, 0.05f, 0.10f});
    i.Circle(c, 0.18f, red);
    i.Circle(c - glm::vec2(0.06f), 0.05f, shine);
  }
  return i;
}

VectorIcon GreenGem() {
  VectorIcon i{"crystal", {}};
  i.Polygon({{0.50f, 0.05f}, {0.68f, 0.24f}, {0.68f, 0.76f}, {0.50f, 0.95f}, {0.32f, 0.76f}, {0.32f, 0.24f}},
            {0.06f, 0.62f, 0.32f});
  // Repeats the right half of the hexagon in a darker green, split along x 0.50.
  i.Polygon({{0.50f, 0.05f}, {0.68f, 0.24f}, {0.68f, 0.76f}, {0.50f, 0.95f}}, {0.10f, 0.48f, 0.26f});
  i.Line({{0.42f, 0.28f}, {0.42f, 0.70f}}, 0.04f, {0.50f, 0.92f, 0.64f});
  return i;
}

VectorIcon WhiteEgg() {
  VectorIcon i{"egg", {}};
  // An ellipse narrower at the top than at the bottom.
  std::vector<glm::vec2> shell;
  constexpr int kPoints = 40;
  for (int k = 0; k < kPoints; ++k) {
    const float t = 6.2831853f * static_cast<float>(k) / kPoints;
    // The width factor grows from 0.72 at the top (t = 0, y 0.16) to 1.0 at the bottom (half a
    // turn, y 0.92), which turns the ellipse into an egg.
    const float narrow = 0.86f - 0.14f * std::cos(t);
    shell.push_back({0.5f + 0.30f * narrow * std::sin(t), 0.54f - 0.38f * std::cos(t)});
  }
  std::vector<glm::vec2> rim = shell;
  // The loop stops one step before a full turn, so the line needs the first point again; without
  // it the outline would stay open at the top.
  rim.push_back(shell.front());
  i.Polygon(shell, {0.97f, 0.95f, 0.88f});
  i.Line(rim, 0.035f, {0.62f, 0.57f, 0.48f});
  i.Circle({0.40f, 0.38f}, 0.06f, {1.0f, 1.0f, 1.0f});
  return i;
}

VectorIcon Cactus() {
  VectorIcon i{"cactus", {}};
  const Color green{0.56f, 0.80f, 0.22f}, rib{0.38f, 0.58f, 0.14f};
  i.Box({0.40f, 0.14f}, {0.60f, 0.90f}, 0.10f, green);
  i.Box({0.16f, 0.30f}, {0.30f, 0.62f}, 0.07f, green);
  // Each cross piece reaches 0.04 into the trunk, here to x 0.44 past the trunk's side at 0.40, so
  // the arm joins without a seam.
  i.Box({0.16f, 0.50f}, {0.44f, 0.62f}, 0.06f, green);
  i.Box({0.70f, 0.22f}, {0.84f, 0.54f}, 0.07f, green);
  i.Box({0.56f, 0.42f}, {0.84f, 0.54f}, 0.06f, green);
  i.Line({{0.50f, 0.24f}, {0.50f, 0.84f}}, 0.025f, rib);
  i.Circle({0.50f, 0.14f}, 0.05f, {0.95f, 0.42f, 0.64f});
  return i;
}

VectorIcon Axe() {
  VectorIcon i{"axe", {}};
  i.Line({{0.28f, 0.90f}, {0.60f, 0.12f}}, 0.09f, kHandle);
  i.Polygon({{0.50f, 0.16f}, {0.80f, 0.06f}, {0.94f, 0.30f}, {0.88f, 0.56f}, {0.56f, 0.44f}}, {0.96f, 0.55f, 0.10f});
  // Follows three corners of the head, so the bright cutting edge must move along with the
  // polygon.
  i.Line({{0.80f, 0.06f}, {0.94f, 0.30f}, {0.88f, 0.56f}}, 0.045f, {1.0f, 0.84f, 0.58f});
  return i;
}

VectorIcon Sword() {
  VectorIcon i{"sword", {}};
  const Color gold{0.86f, 0.68f, 0.20f};
  i.Polygon({{0.30f, 0.60f}, {0.80f, 0.08f}, {0.92f, 0.08f}, {0.92f, 0.20f}, {0.40f, 0.70f}}, {0.72f, 0.86f, 0.96f});
  i.Line({{0.36f, 0.64f}, {0.87f, 0.13f}}, 0.025f, {0.95f, 0.98f, 1.0f});
  // The guard runs at a right angle to the blade and is drawn after it, covering the blade's lower
  // end.
  i.Line({{0.22f, 0.52f}, {0.48f, 0.78f}}, 0.07f, gold);
  i.Line({{0.33f, 0.67f}, {0.17f, 0.83f}}, 0.07f, {0.40f, 0.24f, 0.10f});
  i.Circle({0.15f, 0.85f}, 0.06f, gold);
  return i;
}

VectorIcon Pick() {
  VectorIcon i{"pickaxe", {}};
  i.Line({{0.50f, 0.26f}, {0.50f, 0.92f}}, 0.08f, kHandle);
  std::vector<glm::vec2> arc;
  for (int k = 0; k <= 16; ++k) {
    // Runs from 200 to 340 degrees in 17 points. With y pointing down, these angles give an arch:
    // about (0.11, 0.50) at k = 0, the top (0.50, 0.22) at k = 8 and (0.89, 0.50) at k = 16. The
    // hub circle below sits on that top point.
    const float a = (200.0f + 140.0f * static_cast<float>(k) / 16.0f) * 3.14159265f / 180.0f;
    arc.push_back({0.5f + 0.42f * std::cos(a), 0.64f + 0.42f * std::sin(a)});
  }
  i.Line(arc, 0.12f, {0.62f, 0.34f, 0.84f});
  i.Circle({0.50f, 0.22f}, 0.07f, {0.46f, 0.24f, 0.64f});
  return i;
}

}  // namespace

std::shared_ptr<const VectorIcon> IconArt::Of(ResourceType type) {
  // Made once: every sprite of a kind shares its picture.
  static const std::shared_ptr<const VectorIcon> icons[] = {
      std::make_shared<const VectorIcon>(Wood()),     std::make_shared<const VectorIcon>(Stone()),
      std::make_shared<const VectorIcon>(BlueGem()),  std::make_shared<const VectorIcon>(RedGem()),
      std::make_shared<const VectorIcon>(Plank()),    std::make_shared<const VectorIcon>(Iron()),
      std::make_shared<const VectorIcon>(WhiteEgg()), std::make_shared<const VectorIcon>(Cactus()),
      std::make_shared<const VectorIcon>(GreenGem())};
  // Checks the number of pictures, not their order. A new kind needs its picture at the position
  // of its enum value, or kinds will show each other's icons.
  static_assert(std::size(icons) == kAllResourceTypes.size());
  const int index = static_cast<int>(type);
  // An unknown value, such as a bad cast, gives a null pointer and never reaches the array.
  return IsKnownValue(type) ? icons[index] : nullptr;
}

std::shared_ptr<const VectorIcon> IconArt::Of(WeaponType type) {
  static const std::shared_ptr<const VectorIcon> icons[] = {std::make_shared<const VectorIcon>(Axe()),
                                                            std::make_shared<const VectorIcon>(Sword()),
                                                            std::make_shared<const VectorIcon>(Pick())};
  // As with the resources, the order must follow the enum; the assertion catches just a missing or
  // extra entry.
  static_assert(std::size(icons) == kAllWeaponTypes.size());
  return IsKnownValue(type) ? icons[static_cast<int>(type)] : nullptr;
}

std::string IconArt::Title(ResourceType type) {
  // Only names that need a space are spelled out. The enum names stay unchanged because
  // IconSprites compares them with sprite paths.
  switch (type) {
    case ResourceType::BlueGem: return "Blue gem";
    case ResourceType::RedGem: return "Red gem";
    case ResourceType::GreenGem: return "Green gem";
    case ResourceType::WhiteEgg: return "White egg";
    default: return ResourceTypeName(type);
  }
}

std::string IconArt::Title(WeaponType type) { return WeaponTypeName(type); }
