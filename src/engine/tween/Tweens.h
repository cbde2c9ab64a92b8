// Ready-made tweens on transforms, colours and timers; each is run by the owner's scene.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenHandle.h"
#include "engine/visual/Color.h"
#include "engine/visual/MeshRenderer.h"

namespace engine::tweens {

// Every tween below begins at the next update of its scene's TweenManager, reads its start value
// then, and belongs to the object it changes (for colours: `owner`). Unless said otherwise it
// eases with OutQuad. Durations are seconds of scaled game time.

/// Moves the world position to `worldTarget`.
Tween& MoveTo(Transform& transform, const glm::vec3& worldTarget, float duration);
/// Moves the local position to `localTarget`.
Tween& LocalMoveTo(Transform& transform, const glm::vec3& localTarget, float duration);
/// Changes the local scale to `localScale`.
Tween& ScaleTo(Transform& transform, const glm::vec3& localScale, float duration);
/// Changes the draw scale of `renderer` to `scale` (its transform stays as it is).
Tween& DrawScaleTo(MeshRenderer& renderer, float scale, float duration);
/// Shakes the local rotation around its start with swings of up to `strength` Euler degrees per
/// axis, `vibrato` swings per second, fading out and ending exactly on the start rotation.
/// `randomness` in degrees (0 to 180) loosens the pattern. Eases linearly unless set.
Tween& ShakeRotation(Transform& transform, float duration, const glm::vec3& strength, int vibrato = 10,
                     float randomness = 90.0f);
/// Blends every channel of `target` to `to`. Also ends silently if `target` is a component that
/// is destroyed.
Tween& ColorTo(SceneObject& owner, Colored& target, const Color& to, float duration);
/// Blends only the alpha of `target` to `alpha`, leaving the other channels as they are.
Tween& FadeTo(SceneObject& owner, Colored& target, float alpha, float duration);
/// Changes nothing; its completion `seconds` later is the point.
Tween& Delay(SceneObject& owner, float seconds);
/// Moves the world position along cubic Bezier segments from the position at the start, at
/// constant speed over the whole path. `bezier` holds groups of three points: the next waypoint,
/// the control point leaving the previous point, the control point entering this waypoint; a
/// trailing incomplete group is ignored. Eases linearly unless set.
Tween& PathTo(Transform& transform, const std::vector<glm::vec3>& bezier, float duration);

/// Ends every tween of `owner`; with `complete` they land on their end values and call back.
void KillAll(SceneObject& owner, bool complete = false);

}  // namespace engine::tweens
