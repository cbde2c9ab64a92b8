// Ready-made tweens on transforms, colours and timers; each is run by the owner's scene.
#include "engine/tween/Tweens.h"

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "engine/tween/BezierPath.h"
#include "engine/tween/ShakePattern.h"
#include "engine/tween/TweenManager.h"

namespace engine::tweens {
namespace {

// a + (b - a) * k is not always b at k = 1 in float; a tween must end exactly on its target.
float Blend(float a, float b, float k) { return k == 1.0f ? b : a + (b - a) * k; }

TweenManager& ManagerOf(SceneObject& owner) { return owner.GetScene().Tweens(); }

// A Colored need not be Tracked, which only a run-time cast can tell. A target that is not Tracked
// goes unwatched, so it must outlive the tween.
Tween& WatchIfTracked(Tween& tween, const Colored& target) {
  if (auto* tracked = dynamic_cast<const Tracked*>(&target)) tween.Watch(*tracked);
  return tween;
}

}  // namespace

namespace {
// A tween of one vector of `transform`, started from `read()` when it begins.
template <class Read>
Tween& VectorTween(Transform& transform, const glm::vec3& target, float duration, Tween::Motion::Channel channel,
                   Read read) {
  // The lambda runs when the tween begins, after any delay, so the start is wherever the transform
  // is by then. With a channel set and no apply function, Tween::Apply blends from and to itself.
  return ManagerOf(transform.Object()).Add(transform.Object(), duration, [&transform, target, channel, read] {
    Tween::Motion motion;
    motion.channel = channel;
    motion.transform = &transform;
    motion.from = read(transform);
    motion.to = target;
    // Lets a speed-based tween work out its duration: 10 units at speed 5 take 2 seconds.
    motion.distance = glm::distance(motion.from, target);
    return motion;
  });
}
}  // namespace

Tween& MoveTo(Transform& transform, const glm::vec3& worldTarget, float duration) {
  return VectorTween(transform, worldTarget, duration, Tween::Motion::Channel::Position,
                     [](const Transform& t) { return t.Position(); });
}

Tween& LocalMoveTo(Transform& transform, const glm::vec3& localTarget, float duration) {
  return VectorTween(transform, localTarget, duration, Tween::Motion::Channel::LocalPosition,
                     [](const Transform& t) { return t.LocalPosition(); });
}

// A speed here counts distance between scale vectors: going from (1, 1, 1) to (2, 2, 2) is about
// 1.73 units, not 1.
Tween& ScaleTo(Transform& transform, const glm::vec3& localScale, float duration) {
  return VectorTween(transform, localScale, duration, Tween::Motion::Channel::LocalScale,
                     [](const Transform& t) { return t.LocalScale(); });
}

Tween& DrawScaleTo(MeshRenderer& renderer, float scale, float duration) {
  Tween& tween = ManagerOf(renderer.Object()).Add(renderer.Object(), duration, [&renderer, scale] {
    const float from = renderer.DrawScale();
    // No distance is given, so it stays negative and SetSpeedBased leaves the duration as seconds.
    return Tween::Motion{[&renderer, from, scale](float k) { renderer.SetDrawScale(from + (scale - from) * k); }};
  });
  // The lambdas hold the renderer by reference, so the tween must also end if the renderer goes
  // before its object does.
  return tween.Watch(renderer);
}

Tween& ShakeRotation(Transform& transform, float duration, const glm::vec3& strength, int vibrato, float randomness) {
  Tween& tween = ManagerOf(transform.Object()).Add(transform.Object(), duration, [&transform, duration, strength, vibrato, randomness] {
    const glm::quat rest = transform.LocalRotation();
    ShakePattern pattern(duration, strength, vibrato, randomness);
    return Tween::Motion{[&transform, rest, pattern](float k) {
      // Each update starts again from the rest rotation, so offsets never pile up, and the last
      // one writes rest back exactly. Multiplying on the right turns about the transform's own
      // axes.
      transform.SetLocalRotation(k == 1.0f ? rest : rest * math::Euler(pattern.OffsetAt(k)));
    }};
  });
  // The pattern already eases each swing; the default OutQuad would crowd the swings towards the
  // beginning.
  return tween.SetEase(Ease::Linear);
}

Tween& ColorTo(SceneObject& owner, Colored& target, const Color& to, float duration) {
  Tween& tween = ManagerOf(owner).Add(owner, duration, [&target, to] {
    const Color from = target.GetColor();
    return Tween::Motion{[&target, from, to](float k) { target.SetColor(k == 1.0f ? to : LerpColor(from, to, k)); }};
  });
  return WatchIfTracked(tween, target);
}

Tween& FadeTo(SceneObject& owner, Colored& target, float alpha, float duration) {
  Tween& tween = ManagerOf(owner).Add(owner, duration, [&target, alpha] {
    const float from = target.GetColor().a;
    return Tween::Motion{[&target, from, alpha](float k) {
      // The colour is read afresh on each update and only its alpha replaced, so changes made
      // meanwhile to the other channels survive.
      Color c = target.GetColor();
      c.a = Blend(from, alpha, k);
      target.SetColor(c);
    }};
  });
  return WatchIfTracked(tween, target);
}

Tween& Delay(SceneObject& owner, float seconds) {
  // An empty motion writes nothing; the tween just runs out its time and then calls OnComplete.
  return ManagerOf(owner).Add(owner, seconds, [] { return Tween::Motion{}; });
}

Tween& PathTo(Transform& transform, const std::vector<glm::vec3>& bezier, float duration) {
  Tween& tween = ManagerOf(transform.Object()).Add(transform.Object(), duration, [&transform, bezier] {
    BezierPath path(transform.Position(), bezier);
    // Taken before the path is moved into the lambda below, since the initialisers run left to
    // right and Length() would then read a moved-from path.
    const float length = path.Length();
    return Tween::Motion{[&transform, path = std::move(path)](float k) { transform.SetPosition(path.PointAt(k)); },
                         length};
  });
  // PointAt spaces progress evenly by length, so only a linear ease keeps the speed constant.
  return tween.SetEase(Ease::Linear);
}

// With complete set, end values and callbacks run inside this call, and tweens still waiting begin
// first.
void KillAll(SceneObject& owner, bool complete) { ManagerOf(owner).KillAll(owner, complete); }

}  // namespace engine::tweens
