#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "core/Constants.h"
#include "engine/anim/Animator.h"
#include "engine/controls/Joystick.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/LazyCamera.h"
#include "player/PlayerMovement.h"
#include "player/PlayerMovementAsRotationPlanet.h"

using engine::Scene;
using engine::SceneObject;

namespace {

constexpr float kScale = 20.0f;

/// A built planet, a fixed joystick and a character standing 0.05 short of the edge between the
/// top tile and one of its neighbours, facing it.
class PlanetMovements : public ::testing::Test {
 protected:
  void SetUp() override {
    Hexsphere::planetInstances.clear();
    holder = scene.CreateObject("Planet");
    planet = holder->AddComponent<Hexsphere>();
    planet->detailLevel = 4;
    planet->GenerateTileColliders = true;
    planet->setWorldScale(kScale);
    planet->BuildPlanet();
    for (const auto& t : planet->tiles)
      if (!top || t->FaceCenter().y > top->FaceCenter().y) top = t.Get();
    // Turn the planet so the top tile lies level: a flat face, then the step ray skims it.
    level = engine::math::FromToRotation(glm::normalize(top->FaceCenter()), {0, 1, 0});
    holder->GetTransform().SetRotation(level);
    next = top->neighborTiles.front().Get();
    glm::vec3 d = next->FaceCenter() - top->FaceCenter();
    d.y = 0.0f;
    heading = glm::normalize(d);
    edge = top->FaceCenter() + d * 0.5f - heading * 0.05f;
    engine::Physics::SyncTransforms();
    stick = scene.CreateObject("Stick")->AddComponent<engine::Joystick>();
    stick->kind = engine::Joystick::Kind::Fixed;
    character = scene.CreateObject("Character");
    animator = character->AddComponent<engine::Animator>();
  }
  void Steer() { stick->SetAxes(heading.x, heading.z); }
  /// How far the ground under the character moved in the last step, in degrees about the planet's
  /// centre (positive when it slid back, against the heading).
  float GroundTurn(const glm::vec3& before) const {
    const glm::vec3 centre = holder->GetTransform().Position();
    const glm::vec3 now = top->FaceCenter();
    // Chord over radius: exact enough for these small turns, where acos of floats is not.
    const float degrees = glm::degrees(glm::length(now - before) / glm::length(before - centre));
    return glm::dot(now - before, heading) < 0.0f ? degrees : -degrees;
  }

  engine::ScopedMemoryLog log;
  Scene scene;
  SceneObject* holder = nullptr;
  Hexsphere* planet = nullptr;
  Tile* top = nullptr;
  Tile* next = nullptr;
  glm::quat level{1, 0, 0, 0};
  glm::vec3 heading{0.0f};
  glm::vec3 edge{0.0f};
  engine::Joystick* stick = nullptr;
  SceneObject* character = nullptr;
  engine::Animator* animator = nullptr;
};

}  // namespace

TEST_F(PlanetMovements, RotatingPlanetTurnsUnderTheCharacterOrStepsItUpOrIsBlocked) {
  character->GetTransform().SetPosition({0.0f, edge.y, 0.0f});
  holder->GetTransform().SetPosition({-edge.x, 0.0f, -edge.z});  // the edge point sits on the y axis
  SceneObject* rig = scene.CreateObject("Rig");
  rig->GetTransform().SetPosition({0, 5, -5});
  auto* lazy = rig->AddComponent<LazyCamera>();
  PlayerMovementAsRotationPlanet* move = nullptr;
  scene.Build([&] {
    move = character->AddComponent<PlayerMovementAsRotationPlanet>();
    move->planet = holder;
    move->animator = animator;
    move->lazyCamera = lazy;
  });
  scene.Frame(0.02f);

  // Free ground ahead: the planet turns `speed` degrees per step about the character's left.
  next->SetExtrusionHeight(0.0f);
  engine::Physics::SyncTransforms();  // casts see the new shape before the next step
  Steer();
  glm::vec3 ground = top->FaceCenter();
  scene.Frame(0.02f);
  EXPECT_NEAR(GroundTurn(ground), move->speed, 2e-3f);
  EXPECT_EQ(animator->GetFloat(Constants::Animation::FORWARD), 1.0f);
  EXPECT_NEAR(glm::distance(rig->GetTransform().Position(), glm::vec3(0, 5, -5) + glm::vec3(heading.x, 0, heading.z) * 0.05f), 0.0f, 1e-4f);

  // Undo the turn, then a step of 0.15 ahead: lifted by 0.16 and turned by half the ray's length.
  holder->GetTransform().SetRotation(level);
  next->SetExtrusionHeight(0.15f);
  engine::Physics::SyncTransforms();  // casts see the new shape before the next step
  const float y = character->GetTransform().Position().y;
  ground = top->FaceCenter();
  scene.Frame(0.02f);
  EXPECT_NEAR(character->GetTransform().Position().y, y + 0.16f, 1e-4f);
  EXPECT_NEAR(GroundTurn(ground), move->stepMaxDistance * 0.5f, 2e-3f);

  // A wall too high to climb: nothing turns, nothing lifts.
  character->GetTransform().SetPosition({0.0f, y, 0.0f});
  holder->GetTransform().SetRotation(level);
  next->SetExtrusionHeight(0.3f);
  engine::Physics::SyncTransforms();  // casts see the new shape before the next step
  log.sink().Clear();
  scene.Frame(0.02f);
  EXPECT_TRUE(engine::math::SameRotation(holder->GetTransform().Rotation(), level));
  EXPECT_EQ(character->GetTransform().Position().y, y);
  EXPECT_TRUE(log->Contains("[info] upMove: (0.00, 0.00, 0.00)"));

  stick->Release();
  scene.Frame(0.02f);
  EXPECT_EQ(animator->GetFloat(Constants::Animation::FORWARD), -1.0f);
}

TEST_F(PlanetMovements, WalkingMovementLogsWhatItsStepRayHitsAndLiftsOnlyOverSmallSteps) {
  // Origin one unit above the feet, as the walking movement expects.
  character->GetTransform().SetPosition(edge + glm::vec3(0, 1, 0));
  PlayerMovement* move = nullptr;
  scene.Build([&] {
    move = character->AddComponent<PlayerMovement>();
    move->planet = holder;
  });
  next->SetExtrusionHeight(0.3f);
  engine::Physics::SyncTransforms();  // casts see the new shape before the next step
  Steer();
  scene.Frame(0.02f);
  const std::string hit = "[info] HitObject: " + next->Name() + "; ExtrudedHeight: 0.3; Delta 0.3";
  EXPECT_TRUE(log->Contains(hit));
  EXPECT_TRUE(log->Contains("[info] upMove: (0.00, 0.00, 0.00)"));
  // Without a lift it still walked `speed` forward, and stands along the planet's radius.
  const glm::vec3 p = character->GetTransform().Position();
  EXPECT_NEAR(glm::distance(p, edge + glm::vec3(0, 1, 0)), move->speed, 2e-3f);
  EXPECT_LT(engine::math::Angle(character->GetTransform().Up(), glm::normalize(p)), 0.01f);

  // A small step: the walk adds the whole feet offset plus the step and a push of ten steps.
  character->GetTransform().SetPositionAndRotation(edge + glm::vec3(0, 1, 0), glm::quat(1, 0, 0, 0));
  move->lastLookRotation = glm::quat(1, 0, 0, 0);
  next->SetExtrusionHeight(0.15f);
  engine::Physics::SyncTransforms();
  log.sink().Clear();
  scene.Frame(0.02f);
  EXPECT_TRUE(log->Contains("[info] HitObject: " + next->Name() + "; ExtrudedHeight: 0.15; Delta 0.15"));
  const glm::vec3 lifted = character->GetTransform().Position() - (edge + glm::vec3(0, 1, 0));
  EXPECT_NEAR(glm::dot(lifted, glm::vec3(0, 1, 0)), 1.15f, 1e-3f);
  EXPECT_NEAR(glm::dot(lifted, heading), move->speed * 11.0f, 1e-3f);
}
