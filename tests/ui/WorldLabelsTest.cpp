// World labels laid out on the screen: crowded boxes never overlap, and neither do the labels of
// the demo level as the game's camera sees them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/LevelLoader.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/Camera.h"
#include "engine/visual/LabelLayout.h"
#include "engine/visual/WorldLabels.h"
#include "inventory/ResourcesHelper.h"
#include "planet/Hexsphere.h"
#include "player/UnitFixture.h"
#include "ui/RecordingPainter.h"

using engine::LabelRequest;

namespace {

struct Placed {
  glm::vec2 min, max;
};

/// The placed boxes, after checking each lies on the screen.
std::vector<Placed> Boxes(const std::vector<LabelRequest>& requests, const std::vector<std::optional<glm::vec2>>& at,
                          const glm::vec2& screen) {
  std::vector<Placed> out;
  for (std::size_t i = 0; i < at.size(); ++i) {
    if (!at[i]) continue;
    const Placed p{*at[i], *at[i] + requests[i].size};
    EXPECT_GE(p.min.x, 0.0f);
    EXPECT_GE(p.min.y, 0.0f);
    EXPECT_LE(p.max.x, screen.x);
    EXPECT_LE(p.max.y, screen.y);
    out.push_back(p);
  }
  return out;
}

int Overlaps(const std::vector<Placed>& boxes) {
  int n = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const Placed &a = boxes[i], &b = boxes[j];
      n += a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }
  return n;
}

}  // namespace

TEST(LabelLayout, CrowdedLabelsNeverOverlapAndTheNearestKeepsItsPlace) {
  const glm::vec2 screen{1280.0f, 720.0f};
  struct Case {
    std::string name;
    std::vector<LabelRequest> requests;
    std::size_t placedAtLeast;
  };
  std::vector<Case> cases;
  // Three costs on one far tile, the same point.
  cases.push_back({"one point", {{{600, 400}, {60, 20}, 30}, {{600, 400}, {60, 20}, 30.1f}, {{600, 400}, {60, 20}, 30.2f}}, 3});
  // A "+1" pop-up over a resource's own cost and a machine's count over its bar.
  cases.push_back({"pop-up over a cost", {{{300, 300}, {50, 24}, 8}, {{305, 304}, {90, 30}, 9}, {{298, 290}, {40, 40}, 7}}, 3});
  // A cluster of twenty near one point, of mixed sizes and depths.
  Case cluster{"cluster", {}, 20};
  for (int i = 0; i < 20; ++i)
    cluster.requests.push_back({{640.0f + (i % 5) * 7.0f, 360.0f + (i / 5) * 5.0f}, {40.0f + i * 3.0f, 18.0f + i % 3 * 4.0f},
                                10.0f + i * 0.7f});
  cases.push_back(cluster);
  // At the screen's edges and corners.
  cases.push_back({"edges", {{{2, 2}, {80, 24}, 5}, {{1278, 718}, {80, 24}, 5}, {{0, 360}, {80, 24}, 6}, {{4, 4}, {80, 24}, 7}}, 4});
  // More than fit round one point: some find no room, none overlap.
  Case packed{"packed", {}, 10};
  for (int i = 0; i < 200; ++i) packed.requests.push_back({{640, 360}, {120, 40}, static_cast<float>(i)});
  cases.push_back(packed);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto at = engine::PlaceLabels(c.requests, screen);
    ASSERT_EQ(at.size(), c.requests.size());
    const std::vector<Placed> boxes = Boxes(c.requests, at, screen);
    EXPECT_GE(boxes.size(), c.placedAtLeast);
    EXPECT_EQ(Overlaps(boxes), 0);
  }
  // An open menu's box is kept clear; the label under it moves out.
  const std::vector<std::pair<glm::vec2, glm::vec2>> menu = {{{500, 300}, {800, 380}}};
  const auto beside = engine::PlaceLabels({{{650, 340}, {60, 20}, 5}}, screen, 2.0f, menu);
  ASSERT_TRUE(beside[0]);
  EXPECT_TRUE(beside[0]->y >= 382 || beside[0]->y + 20 <= 298 || beside[0]->x >= 802 || beside[0]->x + 60 <= 498);
  // The nearest of a crowd stands centred on its point; the others moved off it.
  const auto at = engine::PlaceLabels(cases[0].requests, screen);
  EXPECT_EQ(*at[0], glm::vec2(570, 390));
  EXPECT_NE(*at[1], *at[0]);
}

TEST(WorldLabels, NoTwoLabelsOfTheDemoLevelOverlapAsTheGameSeesThem) {
  Hexsphere::planetInstances.clear();
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  unitfixture::GameAssets assets;
  ResourcesHelper::ClearCaches();
  {
    engine::Scene scene("demo");
    BuildLevel(scene, ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json"));
    for (int i = 0; i < 120; ++i) scene.Frame(1.0f / 60.0f);  // the conditions pop in, the camera settles
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const Hexsphere* planet = scene.FindFirst<Hexsphere>();
    ASSERT_NE(planet, nullptr);
    const glm::vec3 centre = planet->GetTransform().Position();
    // As the game's camera frames the start, then from farther out, where the labels of
    // half the planet crowd together.
    for (float away : {1.0f, 1.7f}) {
      SCOPED_TRACE(away);
      engine::Transform& eye = camera->GetTransform();
      eye.SetPosition(centre + (eye.Position() - centre) * away);
      RecordingPainter painter;
      std::vector<engine::WorldLabel> labels = engine::WorldLabels::Collect(scene, *camera, painter);
      EXPECT_GE(labels.size(), 4u) << "the costs over the hidden tiles in sight";
      engine::WorldLabels::LayOut(labels, painter.screen);
      std::vector<LabelRequest> requests;
      std::vector<std::optional<glm::vec2>> at;
      for (const engine::WorldLabel& l : labels) {
        requests.push_back({l.anchor, l.size, l.depth});
        at.push_back(l.at);
        EXPECT_TRUE(l.at) << "every label finds room";
        EXPECT_FALSE(l.row.empty() && !l.hasBar);
      }
      EXPECT_EQ(Overlaps(Boxes(requests, at, painter.screen)), 0);
      // What is drawn stays inside each label's own box: its icon beside its text, not under it.
      engine::WorldLabels::Draw(painter, labels, engine::Color::White());
      for (const PaintCall& c : painter.calls) {
        if (c.kind == PaintCall::Kind::Rect) continue;
        bool inside = false;
        for (const engine::WorldLabel& l : labels)
          inside |= l.at && c.min.x >= l.at->x - 0.5f && c.max.x <= l.at->x + l.size.x + 0.5f &&
                    c.min.y >= l.at->y - 0.5f && c.max.y <= l.at->y + l.size.y + 0.5f;
        EXPECT_TRUE(inside) << c.text;
      }
    }
  }
  ResourcesHelper::ClearCaches();
  engine::SetPrefs(nullptr);
}
