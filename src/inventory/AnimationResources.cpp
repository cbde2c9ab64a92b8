// The effects that show resources moving: copies flying out of a source, arcs from a giver to a
// target, and rising gain pop-ups. Each effect owns the object it spawns until it destroys it.
#include "inventory/AnimationResources.h"

#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/services/SoundService.h"
#include "engine/tween/Tweens.h"
#include "inventory/SpriteAndTextPopup.h"

namespace tweens = engine::tweens;
using engine::Random;

namespace {

const glm::vec3 kWorldUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kWorldRight(1.0f, 0.0f, 0.0f);
const glm::vec3 kWorldForward(0.0f, 0.0f, 1.0f);
const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

}  // namespace

// Three tweens run side by side on the copy: a shake, a hold followed by a shrink, and the move.
// The end of the move alone destroys the copy, so the callbacks can hold `t` by reference until
// then.
void AnimationResources::Collect(engine::Transform& from, engine::Transform& to, const engine::Template* resource) {
  if (!resource || !resource->IsValid()) {
    engine::Log::Warning("AnimationResources.Collect: no template to show");
    return;
  }
  // Copied by value because the last leg starts up to 0.8 s later, when `to` may have moved or be
  // gone.
  const glm::vec3 end = to.Position();
  const glm::vec3 p = from.Position();
  const glm::vec3 u = from.Up();
  const float forwardJitter = Random::Range(-0.2f, 0.2f);
  const float rightJitter = Random::Range(-0.2f, 0.2f);
  const glm::vec3 spawn = p + u + kWorldForward * forwardJitter + kWorldRight * rightJitter;

  engine::Scene& scene = from.Object().GetScene();
  engine::SceneObject* copy = scene.Instantiate(*resource, spawn, kNoRotation);
  engine::Transform& t = copy->GetTransform();
  const glm::vec3 scale = t.LocalScale();

  // Each number is drawn in its own statement because C++ leaves the evaluation order of function
  // arguments open; calls placed inside glm::vec3(...) could hand the same random sequence to
  // other axes.
  const float sx = Random::Range(0.0f, 360.0f);
  const float sy = Random::Range(-180.0f, 180.0f);
  const float sz = Random::Range(-180.0f, 180.0f);
  tweens::ShakeRotation(t, 1.0f, glm::vec3(sx, sy, sz), 4, 90.0f);

  // A scale tween to the same scale is a one-second delay before the shrinking.
  tweens::ScaleTo(t, scale, 1.0f).OnComplete([&t] { tweens::ScaleTo(t, glm::vec3(0.0f), 1.0f); });

  const float up = Random::Range(0.8f, 0.9f);
  const float right = Random::Range(-0.4f, 0.4f);
  const float forward = Random::Range(-0.4f, 0.4f);
  // Measured from the source, not from `spawn`: the copy starts 1.0 along `u` and hops to between
  // 0.8 and 0.9, so it spreads sideways while sinking slightly.
  const glm::vec3 hop = p + u * up + kWorldRight * right + kWorldForward * forward;
  // The hop plus the 0.3 s pull lasts 0.8 to 1.1 s, so at most about 0.1 s is seen of the shrink
  // that begins after 1 s.
  const float hopTime = Random::Range(0.5f, 0.8f);
  tweens::MoveTo(t, hop, hopTime).SetEase(engine::Ease::OutSine).OnComplete([&t, end] {
    tweens::MoveTo(t, end, 0.3f).SetEase(engine::Ease::InSine).OnComplete([&t] {
      engine::SoundService::Current().Play(engine::SoundEffect::PickUp);  // the piece reaches the tool
      t.Object().GetScene().Destroy(&t.Object());
    });
  });
}

void AnimationResources::ShowSpriteAndTextPopup(engine::Transform& from, const engine::Template* holderTextPref,
                                                std::shared_ptr<const engine::Sprite> icon, const std::string& text) {
  if (!holderTextPref || !holderTextPref->IsValid()) {
    engine::Log::Warning("AnimationResources.ShowSpriteAndTextPopup: no pop-up template");
    return;
  }
  engine::Scene& scene = from.Object().GetScene();
  engine::SceneObject* object = scene.Instantiate(*holderTextPref, from.Position() + from.Up() * 1.4f, kNoRotation);
  auto* popup = object->GetComponent<SpriteAndTextPopup>();
  if (!popup) {
    engine::Log::Error("AnimationResources.ShowSpriteAndTextPopup: the template has no SpriteAndTextPopup");
    // The copy already exists at this point, so returning without destroying it would strand it in
    // the scene.
    scene.Destroy(object);
    return;
  }
  popup->Init(text, std::move(icon));
  engine::Transform& t = object->GetTransform();
  t.SetParent(nullptr, true);
  tweens::MoveTo(t, from.Position() + from.Up() * 1.6f, 0.2f)
      .SetEase(engine::Ease::OutSine)
      .OnComplete([popup, object] {
        engine::TextLabel* label = popup->ResourceText();
        engine::SpriteRenderer* sprite = popup->IconImage();
        if (label) tweens::FadeTo(*object, *label, 0.0f, 0.2f);
        // Just one of the two branches destroys the object, and both wait 0.2 s, the length of the
        // label's fade, so a pop-up without an icon still shows its text fade out.
        if (sprite) {
          tweens::FadeTo(*object, *sprite, 0.0f, 0.2f).OnComplete([object] { object->GetScene().Destroy(object); });
        } else {
          tweens::Delay(*object, 0.2f).OnComplete([object] { object->GetScene().Destroy(object); });
        }
      });
}

void AnimationResources::GiveResource(engine::Transform& from, const engine::Template* resource,
                                      const glm::vec3& target, const glm::vec3& targetUp,
                                      std::function<void()> callback) {
  if (!resource || !resource->IsValid()) {
    engine::Log::Warning("AnimationResources.GiveResource: no template to show");
    if (callback) callback();
    return;
  }
  const glm::vec3 p = from.Position();
  const glm::vec3 u = from.Up();
  // The horizontal part of the unit direction, deliberately not normalised again; a target on
  // the giver has no direction at all, and then no lean either.
  const glm::vec3 toTarget = target - p;
  glm::vec3 flat(0.0f);
  // Normalising a zero vector divides by zero, and the resulting NaN would spread through `flat`
  // into the spawn point and the path.
  if (glm::dot(toTarget, toTarget) > 0.0f) {
    const glm::vec3 n = glm::normalize(toTarget);
    // For an offset of (3, 4, 0), n is (0.6, 0.8, 0) and flat is (0.6, 0, 0): the steeper the
    // target, the smaller the lean, down to none straight overhead.
    flat = glm::vec3(n.x, 0.0f, n.z) / glm::length(n);
  }

  const float rise = Random::Range(0.4f, 0.5f);
  const float lean = Random::Range(0.1f, 0.2f);
  const glm::vec3 spawn = p + u * rise + flat * lean;
  const float ex = Random::Range(-180.0f, 180.0f);
  const float ey = Random::Range(-180.0f, 180.0f);
  const float ez = Random::Range(-180.0f, 180.0f);

  engine::Scene& scene = from.Object().GetScene();
  engine::SceneObject* copy = scene.Instantiate(*resource, spawn, engine::math::Euler(glm::vec3(ex, ey, ez)));
  engine::Transform& t = copy->GetTransform();
  t.SetLocalScale(t.LocalScale() * 1.2f);

  const float sx = Random::Range(0.0f, 360.0f);
  const float sy = Random::Range(0.0f, 360.0f);
  const float sz = Random::Range(0.0f, 360.0f);
  tweens::ShakeRotation(t, 1.0f, glm::vec3(sx, sy, sz), 0, 90.0f);

  // At right angles to the flight, and as long as `flat` when `targetUp` is (0, 1, 0): a flat of
  // (0.6, 0, 0) gives (0, 0, 0.6), so the apex swings at most 0.24 to either side.
  const glm::vec3 side = glm::cross(flat, targetUp);
  const glm::vec3 lift = from.Up();
  const glm::vec3 middle = (p + target) * 0.5f;
  const float apexUp = Random::Range(0.9f, 1.0f);
  const float apexBack = Random::Range(-0.2f, -0.1f);
  const float apexSide = Random::Range(-0.4f, 0.4f);
  const glm::vec3 apex = middle + lift * apexUp + flat * apexBack + side * apexSide;

  // Order matters: apex and target each lead a group of three, followed by two points near the
  // start and the end of that leg which bend it. The flight ends at target, though it is fourth in
  // the list.
  const std::vector<glm::vec3> path = {apex,   spawn,           apex - flat * 0.25f,
                                       target, apex + flat * 0.5f, target + lift * 0.5f};
  const float flight = Random::Range(0.9f, 1.2f);
  tweens::PathTo(t, path, flight)
      .SetEase(engine::Ease::Linear)
      .OnComplete([&t, callback = std::move(callback)] {
        t.Object().GetScene().Destroy(&t.Object());
        if (callback) callback();
      });
}
