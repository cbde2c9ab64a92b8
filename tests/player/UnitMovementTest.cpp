/*
 * Walks units over a small spherical planet and checks climbing, staying upright, turning,
 * animation, input choice, reviving and sleeping. Make builds the planet, a joystick and one unit;
 * the tests then steer through the stick, or through an input handed to the unit, and advance the
 * scene in fixed frames. Positions are judged by their distance from the planet's centre, which
 * lies at the origin, so a unit at rest has its middle 1.0 above the face of its tile.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"
#include "engine/physics/Physics.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/UnitFixture.h"

using engine::Scene;
using engine::SceneObject;
using namespace unitfixture;

namespace {

constexpr float kScale = 20.0f;  // planet radius; tiles are about 1.4 across

/// A built planet with tile colliders, its pull, a floating joystick and one unit standing on
/// the tile nearest to `direction`.
class PlanetWalk : public ::testing::Test {
 protected:
  // The list of planets is static and outlives a test, so it is emptied before a new planet is
  // made.
  void SetUp() override { Hexsphere::planetInstances.clear(); }

  // Order matters: the planet has to be built before Nearest can search its tiles, and the start
  // tile has to be known before the unit is put on it.
  void Make(const glm::vec3& direction) {
    scene.Build([&] {
      SceneObject* holder = scene.CreateObject("Planet");
      holder->SetTag(Constants::Tags::PLANET);
      holder->AddComponent<PlanetGrav>();
      planet = holder->AddComponent<Hexsphere>();
      planet->detailLevel = 4;
      planet->GenerateTileColliders = true;
      planet->setWorldScale(kScale);
      planet->BuildPlanet();
      stick = scene.CreateObject("Joystick")->AddComponent<engine::Joystick>();
      start = Nearest(direction);
      unit = BuildUnit(scene, "Unit", start->FaceCenter(), Radial(start->FaceCenter()));
      // Must equal the planet's radius, since the unit and the tiles are measured against the same
      // scale.
      unit.movement->planetScale = kScale;
    });
  }

  // The way up at `p`. It works without a centre because the planet sits at the origin; `p` must
  // not be zero.
  static glm::vec3 Radial(const glm::vec3& p) { return glm::normalize(p); }
  Tile* Nearest(const glm::vec3& direction) const {
    // The greatest dot product marks the smallest angle. Starting at -2, below any dot of unit
    // vectors, lets the first tile win; on a tie the earlier tile stays, and null comes back only
    // for a planet without tiles.
    Tile* best = nullptr;
    float bestDot = -2.0f;
    for (const auto& t : planet->tiles) {
      const float d = glm::dot(Radial(t->FaceCenter()), glm::normalize(direction));
      if (d > bestDot) bestDot = d, best = t.Get();
    }
    return best;
  }
  glm::vec3 Position() const { return unit.root->GetTransform().Position(); }
  /// The tile straight below the unit's middle.
  Tile* Below() const {
    engine::RaycastHit hit;
    // Starts at the unit's middle, about 1.0 above the ground, so a length of 3 still finds a tile
    // under a slightly lifted unit. Only the Tiles layer is asked; with no hit the result is null.
    if (!engine::Physics::Raycast(Position(), -Radial(Position()), 3.0f, engine::Layers::GetMask({"Tiles"}), &hit))
      return nullptr;
    return hit.collider->Object().GetComponent<Tile>();
  }
  /// Steers the stick toward a world point, in the unit's own frame, for `seconds`; remembers the
  /// first step-up lift the unit saw ahead, in its up and forward parts.
  void WalkToward(const glm::vec3& goal, double seconds) {
    // Adding 0.5 rounds to the nearest frame, so 1.5 s gives 75 frames even if the division falls
    // just short.
    const int frames = static_cast<int>(seconds / 0.02 + 0.5);
    for (int i = 0; i < frames; ++i) {
      // Asked before each frame, since the step itself moves the unit and the lift would be gone
      // afterwards. Only the first one is kept.
      const glm::vec3 lift = unit.movement->GetMoveUp(unit.movement->stepSizeHeight);
      if (!sawLift && glm::length(lift) > 0.0f) {
        sawLift = true;
        liftUp = glm::dot(lift, unit.root->GetTransform().Up());
        liftForward = glm::dot(lift, unit.model->GetTransform().Forward());
      }
      const engine::Transform& t = unit.root->GetTransform();
      // The goal usually lies through the planet, so only its part along the surface counts. It is
      // turned into the unit's frame because the stick's axes mean right and forward there.
      glm::vec3 local = t.InverseTransformDirection(engine::math::ProjectOnPlane(goal - t.Position(), t.Up()));
      local.y = 0.0f;
      // Right at the goal the vector is almost zero; normalizing it would give a random direction
      // or NaN.
      if (glm::length(local) > 1e-4f) local = glm::normalize(local);
      stick->SetAxes(local.x, local.z);
      scene.Frame(0.02f);
    }
    stick->Release();
  }
  // The angle, in degrees, between the body's up and the true up where it stands; 0 is upright.
  float UprightError() const { return engine::math::Angle(unit.root->GetTransform().Up(), Radial(Position())); }

  Scene scene;
  Hexsphere* planet = nullptr;
  engine::Joystick* stick = nullptr;
  Tile* start = nullptr;
  Unit unit;
  bool sawLift = false;
  float liftUp = 0.0f, liftForward = 0.0f;
};

// One step to try: where on the planet, how high, and whether the unit should get over it. A
// negative `raise` lowers the next tile.
struct StepCase {
  const char* name;
  glm::vec3 where;
  float raise;  // world units above the start tile
  bool climbs;
};

// Joins the planet fixture with the step cases, so each case gets a planet of its own.
class PlanetStep : public PlanetWalk, public ::testing::WithParamInterface<StepCase> {};

}  // namespace

TEST_P(PlanetStep, ClimbsASmallStepAndIsStoppedByATallOneAnywhereOnThePlanet) {
  const StepCase& c = GetParam();
  Make(c.where);
  Advance(scene, 0.5);  // settle on the tile
  ASSERT_EQ(Below(), start);
  const float standing = glm::length(Position());
  EXPECT_NEAR(standing, glm::length(start->FaceCenter()) + 1.0f, 0.05f);

  Tile* next = start->neighborTiles.front().Get();
  // Extrusion is measured in planet radii: a step of 0.15 is set as 0.15 / 20 = 0.0075.
  next->SetExtrusionHeight(c.raise / kScale);
  WalkToward(next->FaceCenter(), 1.5);
  Advance(scene, 0.5);
  EXPECT_LT(UprightError(), 0.5f);
  if (c.climbs) {
    EXPECT_EQ(Below(), next);
    EXPECT_NEAR(glm::length(Position()), standing + c.raise, 0.05f);
    // Up a step: lifted by its height and pushed half a ray length ahead within one step.
    EXPECT_EQ(sawLift, c.raise > 0.0f);
    if (c.raise > 0.0f) {
      EXPECT_NEAR(liftUp, c.raise, 1e-3f);
      EXPECT_NEAR(liftForward, 0.05f, 1e-3f);
    }
  } else {
    // At 0.25 the step is too tall for a lift to be offered at all, so the unit must end where it
    // began, at its old height.
    EXPECT_FALSE(sawLift);
    EXPECT_EQ(Below(), start);
    EXPECT_NEAR(glm::length(Position()), standing, 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(Movement, PlanetStep,
                         ::testing::Values(StepCase{"TopSmall", {0, 1, 0}, 0.15f, true},
                                           StepCase{"TopTall", {0, 1, 0}, 0.25f, false},
                                           StepCase{"TopLower", {0, 1, 0}, -0.15f, true},  // falls down
                                           StepCase{"EquatorSmall", {1, 0, 0.3f}, 0.15f, true},
                                           StepCase{"EquatorTall", {1, 0, 0.3f}, 0.25f, false},
                                           StepCase{"SouthSmall", {0.2f, -1, -0.4f}, 0.15f, true},
                                           StepCase{"SouthTall", {0.2f, -1, -0.4f}, 0.25f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlanetWalk, StaysUprightWhileWalkingAcrossTheSphere) {
  // Starts away from the poles, so the unit's up matches no world axis.
  Make({0.3f, 0.2f, -1.0f});
  // A long walk toward the far side: the body's up follows the surface all the way.
  const glm::vec3 goal = -kScale * glm::normalize(glm::vec3(0.3f, 0.2f, -1.0f)) + glm::vec3(0, kScale, 0);
  float worst = 0.0f;
  for (int leg = 0; leg < 10; ++leg) {
    WalkToward(goal, 0.5);
    // Measured after every leg and kept as a maximum, because a tilt along the way could be gone
    // by the end.
    worst = std::max(worst, UprightError());
    // With no tile below, the fallback compares the height with itself plus 1.0, which fails the
    // 0.1 tolerance. Losing the ground is thus reported without a null access.
    EXPECT_NEAR(glm::length(Position()), glm::length(Below() ? Below()->FaceCenter() : Position()) + 1.0f, 0.1f);
  }
  EXPECT_LT(worst, 1.0f);
  EXPECT_GT(glm::distance(Position(), start->FaceCenter()), 8.0f);  // really went somewhere
}

TEST_F(PlanetWalk, TurnsTheModelAtMostItsSensitivityPerFrameAndCarriesTheLocator) {
  Make({0, 1, 0});
  Advance(scene, 0.5);
  const float distance = unit.movement->distanceToLocator;
  EXPECT_NEAR(distance, 0.5f, 1e-4f);
  stick->SetAxes(-1.0f, 0.0f);  // a quarter turn to the left
  const float frame = 1.0f / 60.0f;
  glm::quat before = unit.model->GetTransform().LocalRotation();
  // Each frame may turn 1000 / 60 = 16.67 degrees, so five make 83.33. The sixth needs only the
  // remaining 6.67 and must stop at 90 without overshooting.
  for (int i = 0; i < 5; ++i) {
    scene.Frame(frame);
    const glm::quat now = unit.model->GetTransform().LocalRotation();
    EXPECT_NEAR(engine::math::Angle(before, now), 1000.0f * frame, 0.05f) << i;
    EXPECT_TRUE(engine::math::SameRotation(unit.locator->GetTransform().LocalRotation(), now));
    before = now;
  }
  scene.Frame(frame);
  EXPECT_NEAR(engine::math::Angle(glm::quat(1, 0, 0, 0), unit.model->GetTransform().LocalRotation()), 90.0f, 0.01f);
  scene.Frame(0.02f);
  // The locator zone stands its distance in front of the turned body, at the body's height.
  const engine::Transform& t = unit.root->GetTransform();
  const glm::vec3 offset = unit.locator->GetTransform().Position() - t.Position();
  EXPECT_NEAR(glm::dot(offset, unit.model->GetTransform().Forward()), distance, 1e-3f);
  // The body itself has not turned, only the model: its forward now points along the body's left.
  EXPECT_NEAR(glm::dot(glm::normalize(unit.model->GetTransform().Forward()), -t.Right()), 1.0f, 1e-3f);
}

TEST_F(PlanetWalk, DrivesForwardAndSwimFromMovementAndWater) {
  Make({0, 1, 0});
  Advance(scene, 0.3);
  engine::Animator& a = *unit.animator;
  stick->SetAxes(0.0f, 1.0f);
  Advance(scene, 0.1);
  // Both parameters are switches between -1 and 1, so exact comparison is fine and standing still
  // reads -1, not 0.
  EXPECT_EQ(a.GetFloat("Forward"), 1.0f);
  EXPECT_EQ(a.GetFloat("Swim"), -1.0f);
  EXPECT_EQ(a.CurrentState(), "Walk");
  stick->Release();
  Advance(scene, 0.1);
  EXPECT_EQ(a.GetFloat("Forward"), -1.0f);
  EXPECT_EQ(a.GetFloat("Swim"), -1.0f);
  unit.movement->SetInWater(true);
  Advance(scene, 0.1);
  EXPECT_EQ(a.GetFloat("Swim"), 1.0f);  // swimming even while still
  stick->SetAxes(0.0f, 1.0f);
  Advance(scene, 0.1);
  EXPECT_EQ(a.GetFloat("Swim"), 1.0f);
}

TEST_F(PlanetWalk, AnInputHandedOverBeforeTheStartWinsOverTheJoystick) {
  EnemyInput* steering = nullptr;
  // The outer Build encloses the one in Make, so the input is handed over before the unit's start
  // can pick the joystick.
  scene.Build([&] {
    Make({0, 1, 0});
    steering = unit.root->AddComponent<EnemyInput>();
    unit.movement->InitInput(steering);
  });
  stick->SetAxes(1.0f, 0.0f);
  Advance(scene, 0.2);
  EXPECT_EQ(unit.movement->Input(), steering);
  // The stick is pushed fully, yet the steering has been given nothing to do; any movement would
  // have come from the joystick.
  EXPECT_EQ(unit.movement->moveAmount, glm::vec3(0.0f));
}
TEST_F(PlanetWalk, TheCharacterRevivesStandingOnItsSpawnTileFarFromWhereItDied) {
  std::unique_ptr<Character> hero;
  HapticsProbe haptics;
  scene.Build([&] {
    Make({0, 1, 0});
    // On another tile than the fixture's own unit, so the two do not overlap.
    hero = BuildCharacter(scene, Nearest({0, 1, 1})->FaceCenter(), Radial(Nearest({0, 1, 1})->FaceCenter()));
  });
  Tile* spawn = Nearest({1, 0, 0});
  hero->player->SetTileSpawn(&spawn->Object());
  Advance(scene, 0.5);
  hero->player->SetHP(0);
  // Death moves the character at once to 10 above the spawn along world y, although up at this
  // spawn is close to world x. It must still come down on the tile once revived.
  EXPECT_LT(glm::distance(hero->unit.root->GetTransform().Position(), spawn->FaceCenter() + glm::vec3(0, 10, 0)), 1e-4f);
  Advance(scene, 5.04);  // waits end on the first frame at or past their time
  EXPECT_FALSE(hero->player->isDead);
  Advance(scene, 0.5);
  const glm::vec3 p = hero->unit.root->GetTransform().Position();
  EXPECT_NEAR(glm::length(p), glm::length(spawn->FaceCenter()) + 1.0f, 0.05f);
  EXPECT_LT(glm::distance(glm::normalize(p), Radial(spawn->FaceCenter())), 0.02f);
  EXPECT_LT(engine::math::Angle(hero->unit.root->GetTransform().Up(), Radial(p)), 0.5f);
}

namespace {
/// Steering held by the test: the second unit's own input, not the shared joystick.
struct HeldInput : IInput {
  // Zero until the test sets them, so the unit holds still at first.
  float h = 0.0f, v = 0.0f;
  float Horizontal() const override { return h; }
  float Vertical() const override { return v; }
};
}  // namespace

TEST_F(PlanetWalk, AUnitStandingStillSleepsAndWakesToWalkToFallOrWhenWalkedInto) {
  Make({0, 1, 0});
  Advance(scene, 3.0);
  ASSERT_TRUE(unit.rb->IsSleeping());  // its own moves in place keep it awake no longer
  const glm::vec3 rest = Position();
  Advance(scene, 1.0);
  // Exact equality is meant: a sleeping body may not drift at all.
  EXPECT_EQ(Position(), rest);

  stick->SetAxes(0.0f, 1.0f);
  // One frame of input has to be enough to wake it.
  scene.Frame(0.02f);
  EXPECT_FALSE(unit.rb->IsSleeping());
  Advance(scene, 0.5);
  EXPECT_GT(glm::distance(Position(), rest), 0.8f);
  stick->Release();
  Advance(scene, 3.0);
  ASSERT_TRUE(unit.rb->IsSleeping());

  // The tile under it sinks: it falls with it.
  Tile* under = Below();
  ASSERT_NE(under, nullptr);
  const float standing = glm::length(Position());
  // Lowers the tile by 0.2 world units, which is 0.01 of the radius.
  under->SetExtrusionHeight(under->ExtrudedHeight - 0.2f / kScale);
  Advance(scene, 1.0);
  EXPECT_NEAR(glm::length(Position()), standing - 0.2f, 0.05f);
  Advance(scene, 3.0);
  ASSERT_TRUE(unit.rb->IsSleeping());

  // Another unit walks into it: it is pushed aside.
  HeldInput steering;
  Unit other;
  const glm::vec3 asleep = Position();
  // 0.6 to the side along the surface, close enough to reach the sleeper within the second allowed
  // below.
  const glm::vec3 from = asleep + 0.6f * glm::normalize(engine::math::ProjectOnPlane({1, 0, 0}, Radial(asleep)));
  scene.Build([&] {
    // BuildUnit takes the feet, so 1.0 is taken off the sleeper's middle height to stand both on
    // the same level.
    other = BuildUnit(scene, "Other", glm::normalize(from) * (glm::length(asleep) - 1.0f), Radial(from));
    other.movement->planetScale = kScale;
    // The unit reads this local through its address, so it has to outlive every frame run below.
    other.movement->InitInput(&steering);
  });
  const engine::Transform& o = other.root->GetTransform();
  const glm::vec3 toward = o.InverseTransformDirection(asleep - o.Position());
  steering.h = toward.x;
  steering.v = toward.z;
  const float h = std::hypot(steering.h, steering.v);
  // Scaled to length 1, so it acts like a fully pushed stick aimed at the sleeper.
  steering.h /= h, steering.v /= h;
  bool woke = false;
  // Stops at the first waking frame, since the pushed unit could fall asleep again before a fixed
  // wait is over.
  for (int i = 0; i < 50 && !woke; ++i) {
    scene.Frame(0.02f);
    woke = !unit.rb->IsSleeping();
  }
  EXPECT_TRUE(woke);
  Advance(scene, 0.5);
  EXPECT_GT(glm::distance(Position(), asleep), 0.05f);
}
