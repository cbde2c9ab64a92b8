// Routing and steering of the built-in player over a small built planet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "app/autoplay/AutoPlayFixture.h"
#include "app/autoplay/PathFollower.h"
#include "engine/math/MathUtil.h"

using autoplaytest::AutoPlayFixture;

namespace {

class Routing : public AutoPlayFixture {
 protected:
  void SetUp() override {
    AutoPlayFixture::SetUp();
    host = scene.CreateObject("Bot");
    router = std::make_unique<TileRouter>(*planet, *host);
    router->SetClimb(0.2f, kScale);
    from = 0;
    to = Opposite(0);
  }
  /// Each step of the walk goes to a neighbour.
  bool Connected(const std::vector<int>& path) const {
    for (std::size_t i = 1; i < path.size(); ++i) {
      const auto& n = router->NeighboursOf(path[i - 1]);
      if (std::find(n.begin(), n.end(), path[i]) == n.end()) return false;
    }
    return true;
  }
  bool Holds(const std::vector<int>& path, int tile) const {
    return std::find(path.begin(), path.end(), tile) != path.end();
  }

  engine::SceneObject* host = nullptr;
  std::unique_ptr<TileRouter> router;
  int from = 0, to = 0;
};

}  // namespace

TEST_F(Routing, TileUnderAPointIsFoundFromAnyHintAsByAFullScan) {
  const glm::vec3 centre = planet->GetTransform().Position();
  for (int i = 0; i < router->TileCount(); i += 7) {
    // Points between a tile's centre and its first neighbour, a little above the ground.
    const glm::vec3 a = router->CenterOf(i);
    const glm::vec3 b = router->CenterOf(router->NeighboursOf(i).front());
    for (float f : {0.0f, 0.3f, 0.49f}) {
      const glm::vec3 p = centre + (glm::mix(a, b, f) - centre) * 1.05f;
      const int scan = router->Nearest(p, false);
      EXPECT_EQ(scan, i) << "tile " << i << " at " << f;
      EXPECT_EQ(router->Under(p, to), scan) << "tile " << i << " at " << f;
    }
  }
}

TEST_F(Routing, WalksGoBetweenNeighboursAroundClosedAvoidedAndTooHighTiles) {
  const std::vector<int> open = router->Route(from, to);
  ASSERT_GE(open.size(), 3u);
  EXPECT_EQ(open.front(), from);
  EXPECT_EQ(open.back(), to);
  EXPECT_TRUE(Connected(open));

  // Each obstacle on the middle of the straight walk is walked around.
  struct Case {
    const char* what;
    std::function<void(int)> block;
    std::function<void(int)> unblock;
  };
  const std::vector<Case> cases = {
      {"a closed tile", [&](int t) { T(t)->Object().SetActive(false); }, [&](int t) { T(t)->Object().SetActive(true); }},
      {"an unwalkable tile", [&](int t) { T(t)->navigable = false; }, [&](int t) { T(t)->navigable = true; }},
      {"an avoided tile",
       [&](int t) {
         std::vector<std::uint8_t> a(static_cast<std::size_t>(router->TileCount()), 0);
         a[static_cast<std::size_t>(t)] = 1;
         router->SetAvoided(a);
       },
       [&](int) { router->SetAvoided(std::vector<std::uint8_t>(static_cast<std::size_t>(router->TileCount()), 0)); }},
      {"a tile too high to climb", [&](int t) { T(t)->Extrude(0.03f); }, [&](int t) { T(t)->SetExtrusionHeight(0.0f); }},
  };
  for (const Case& c : cases) {
    const int middle = open[open.size() / 2];
    c.block(middle);
    const std::vector<int> around = router->Route(from, to);
    EXPECT_FALSE(around.empty()) << c.what;
    EXPECT_FALSE(Holds(around, middle)) << c.what;
    EXPECT_TRUE(Connected(around)) << c.what;
    c.unblock(middle);
  }

  // A small step is climbed: the straight walk stays.
  const int middle = open[open.size() / 2];
  T(middle)->Extrude(0.015f);
  EXPECT_TRUE(Holds(router->Route(from, to), middle));
  T(middle)->SetExtrusionHeight(0.0f);

  // A goal ringed by closed tiles has no walk.
  for (int n : router->NeighboursOf(to)) T(n)->Object().SetActive(false);
  EXPECT_TRUE(router->Route(from, to).empty());
}

TEST(PathFollowerAxes, HeadingIsTakenInTheBodysOwnFrameFlattened) {
  engine::Scene scene("axes");
  engine::SceneObject* body = scene.CreateObject("Body");
  // Standing on a slanted spot and turned about its own up.
  const glm::vec3 up = glm::normalize(glm::vec3(1, 2, 0.5f));
  const glm::quat stand = engine::math::FromToRotation({0, 1, 0}, up);
  const glm::quat turn = glm::angleAxis(glm::radians(70.0f), glm::vec3(0, 1, 0));
  body->GetTransform().SetPositionAndRotation({3, 4, 5}, stand * turn);
  const engine::Transform& t = body->GetTransform();
  struct Case {
    glm::vec3 local;  // target offset in the body's frame
    glm::vec2 axes;
  };
  const float h = std::sqrt(0.5f);
  for (const Case& c : std::vector<Case>{{{0, 0, 2}, {0, 1}},
                                         {{3, 0, 0}, {1, 0}},
                                         {{-1, 0.7f, -1}, {-h, -h}},   // height does not count
                                         {{0, 5, 0}, {0, 0}}}) {       // straight above: no heading
    const glm::vec2 a = PathFollower::AxesToward(t, t.Position() + t.TransformDirection(c.local));
    EXPECT_NEAR(a.x, c.axes.x, 1e-4f);
    EXPECT_NEAR(a.y, c.axes.y, 1e-4f);
  }
}
