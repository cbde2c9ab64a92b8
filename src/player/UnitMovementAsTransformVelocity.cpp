#include "player/UnitMovementAsTransformVelocity.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

#include "core/Constants.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "planet/Tile.h"
#include "player/TileProbe.h"

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

glm::vec3 NormalizedOrZero(const glm::vec3& v) {
  float len = glm::length(v);
  return len > 0.0f ? v / len : glm::vec3(0.0f);
}

}  // namespace

void UnitMovementAsTransformVelocity::InitInput(IInput* input) {
  input_ = input;
  inputAssigned_ = true;
  auto* tracked = dynamic_cast<engine::Tracked*>(input);
  inputTracked_ = tracked != nullptr;
  inputLife_ = tracked ? tracked->LifeToken() : std::weak_ptr<char>();
}

IInput* UnitMovementAsTransformVelocity::Input() const {
  if (inputTracked_ && inputLife_.expired()) return nullptr;
  return input_;
}

void UnitMovementAsTransformVelocity::OnCreate() {
  maskTiles = tileprobe::TilesMask();
  if (engine::SceneObject* locator = locatorTrigger.Get()) {
    glm::vec3 offset = locator->GetTransform().Position() - GetTransform().Position();
    shiftUpLocator = offset.y;
    offset.y = 0.0f;
    distanceToLocator = glm::length(offset);
  }
}

void UnitMovementAsTransformVelocity::OnStart() {
  // An owner that already handed over its own steering keeps it.
  if (inputAssigned_) return;
  joystick_ = JoystickInput(JoystickInput::FindInScene(engine::Joystick::Kind::Floating));
  input_ = &joystick_;
  inputTracked_ = false;
}

void UnitMovementAsTransformVelocity::OnFrame() {
  IInput* source = Input();
  const float h = source ? source->Horizontal() : 0.0f;
  const float v = source ? source->Vertical() : 0.0f;
  const glm::vec3 n = NormalizedOrZero({h, 0.0f, v});
  moveAmount = engine::math::SmoothDamp(moveAmount, n * speed, smoothMoveVelocity, 0.0f,
                                        std::numeric_limits<float>::infinity(), engine::Time::DeltaTime());
  if (h == 0.0f && v == 0.0f) return;
  const glm::quat target = engine::math::LookRotation(n, glm::vec3(0.0f, 1.0f, 0.0f));
  if (engine::SceneObject* model = body.Get()) {
    engine::Transform& t = model->GetTransform();
    const glm::quat turned =
        engine::math::RotateTowards(t.LocalRotation(), target, rotationSensetivity * engine::Time::DeltaTime());
    t.SetLocalRotation(turned);
    if (engine::SceneObject* locator = locatorTrigger.Get()) locator->GetTransform().SetLocalRotation(turned);
  }
}

glm::vec3 UnitMovementAsTransformVelocity::FeetOffset() const {
  if (isPivotDown) return glm::vec3(0.0f);
  // The world scale: a unit placed under a tile of a scaled planet keeps its size in the world
  // while its local scale shrinks.
  return GetTransform().Up() * GetTransform().LossyScale().y;
}

void UnitMovementAsTransformVelocity::OnPhysicsStep() {
  const engine::Transform& self = GetTransform();
  glm::vec3 velocity = self.TransformDirection(moveAmount);
  const StepProbe step = Probe(stepSizeHeight);
  if (step.blocked) {
    // A body teleported into a wall a little every step can end up on its far side; a tile too
    // high to climb stops the walk into it here, before the body touches it (sliding along it).
    const glm::vec3 wall = engine::math::ProjectOnPlane(step.wall, self.Up());
    if (glm::length(wall) > 0.0f) {
      const glm::vec3 n = glm::normalize(wall);
      const float into = glm::dot(velocity, n);
      if (into < 0.0f) velocity -= n * into;
    }
  }
  const glm::vec3 delta = step.lift + velocity * engine::Time::DeltaTime();
  if (engine::Rigidbody* body_ = rb.Get()) body_->MovePosition(body_->Position() + delta);

  if (engine::Animator* anim = animator.Get()) {
    if (glm::dot(delta, delta) > kEpsilon || inWater) {
      if (inWater) {
        anim->SetFloat(Constants::Animation::SWIM, 1.0f);
      } else {
        anim->SetFloat(Constants::Animation::SWIM, -1.0f);
        anim->SetFloat(Constants::Animation::FORWARD, 1.0f);
      }
    } else {
      anim->SetFloat(Constants::Animation::FORWARD, -1.0f);
      anim->SetFloat(Constants::Animation::SWIM, -1.0f);
    }
  }

  const glm::vec3 forward = body ? body->GetTransform().Forward() : self.Forward();
  // A unit standing still leaves its marker and zone where they are: the physics world would
  // otherwise take them as moved and place them again every step.
  const auto place = [](engine::Transform& t, const glm::vec3& at) {
    if (t.Position() != at) t.SetPosition(at);
  };
  if (engine::SceneObject* marker = pointRay.Get())
    place(marker->GetTransform(), self.Position() - FeetOffset() + forward * stepMaxDistance);
  if (engine::SceneObject* locator = locatorTrigger.Get())
    place(locator->GetTransform(), self.Position() + self.Up() * shiftUpLocator + forward * distanceToLocator);
}

glm::vec3 UnitMovementAsTransformVelocity::GetMoveUp(float maxSizeHeight) const { return Probe(maxSizeHeight).lift; }

UnitMovementAsTransformVelocity::StepProbe UnitMovementAsTransformVelocity::Probe(float maxSizeHeight) const {
  engine::PhysicsWorld& world = GetScene().Physics();
  // Code moves of the tiles since the last step count; other moves (the units' own markers and
  // zones) wait for the step's sync, so each is synced once a step, not again after every unit.
  if (world.SyncPendingOn(maskTiles)) world.SyncTransforms();
  ProbeKey key;
  key.self = GetTransform().Version();
  key.body = body ? body->GetTransform().Version() : 0u;
  key.ground = world.StaticVersion(maskTiles);
  key.maxSizeHeight = maxSizeHeight;
  key.reach = stepMaxDistance;
  key.scale = planetScale;
  key.mask = maskTiles;
  key.pivotDown = isPivotDown;
  if (probed_ && key == probeKey_) return probe_;
  probe_ = ProbeNow(maxSizeHeight);
  probeKey_ = key;
  probed_ = true;
  return probe_;
}

UnitMovementAsTransformVelocity::StepProbe UnitMovementAsTransformVelocity::ProbeNow(float maxSizeHeight) const {
  StepProbe result;
  const engine::Transform& self = GetTransform();
  const glm::vec3 feet = FeetOffset();
  const glm::vec3 up = self.Up();
  const glm::vec3 forward = body ? body->GetTransform().Forward() : self.Forward();
  glm::vec3 normal(0.0f);
  bool cover = false;
  const glm::vec3 origin = self.Position() - feet + up * 0.02f;
  // Most steps meet nothing ahead; the still tiles' own shapes say so without a ray (the ray
  // would give the same empty answer). Rays go to the active scene's world, so only there.
  engine::Scene& scene = GetScene();
  if (engine::Scene::Active() == &scene && glm::length(forward) > 0.0f &&
      scene.Local<tileprobe::StillGround>().SurelyMisses(scene, scene.Physics().StaticVersion(maskTiles), origin,
                                                         glm::normalize(forward), stepMaxDistance, maskTiles))
    return result;
  Tile* ahead = tileprobe::Cast(origin, forward, stepMaxDistance, maskTiles, nullptr, &normal, &cover);
  // The wall faces the unit walking into it, whichever side its surface was made to face.
  if (glm::dot(normal, forward) > 0.0f) normal = -normal;
  if (cover) {
    // A tile that is not open yet stops the walk like one too high to climb.
    result.blocked = true;
    result.wall = normal;
    return result;
  }
  if (!ahead) return result;
  const float h = (ahead->ExtrudedHeight - GetCurrentHeightTile()) * planetScale;
  if (h > kEpsilon && h <= maxSizeHeight) {
    const glm::vec3 u = isPivotDown ? up : feet;
    result.lift = u * h + forward * stepMaxDistance * 0.5f;
  } else if (h > maxSizeHeight) {
    result.blocked = true;
    result.wall = normal;
  }
  return result;
}

float UnitMovementAsTransformVelocity::GetCurrentHeightTile() const {
  const engine::Transform& self = GetTransform();
  // Reach a little past the feet: a body resting on the tile floats by the contact margin.
  const float reach = std::max(1.0f, glm::length(FeetOffset()) + stepMaxDistance);
  return tileprobe::HeightBelow(self.Position(), self.Up(), reach, maskTiles);
}

glm::vec3 UnitMovementAsTransformVelocity::StandingPosition(const glm::vec3& feet) const {
  if (isPivotDown) return feet;
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  if (engine::SceneObject* planet = GetScene().FindWithTag(Constants::Tags::PLANET)) {
    const glm::vec3 radial = feet - planet->GetTransform().Position();
    if (glm::length(radial) > 0.0f) up = glm::normalize(radial);
  }
  return feet + up * GetTransform().LossyScale().y;
}
