// The effects that show resources moving: copies flying out of a source, arcs from a giver to a
// target, and rising gain pop-ups. Each effect owns the object it spawns until it destroys it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/visual/Sprite.h"

class AnimationResources {
 public:
  /// Pops a copy of `resource` out above `from`, then pulls it into where `to` is now (about
  /// 0.8 to 1.1 s); a moving `to` is not followed. A null template spawns nothing.
  static void Collect(engine::Transform& from, engine::Transform& to, const engine::Template* resource);

  /// A label of `icon` and `text` rises from 1.4 to 1.6 units above `from` in 0.2 s, fades out in
  /// 0.2 s and is destroyed. The template's root must carry a SpriteAndTextPopup.
  static void ShowSpriteAndTextPopup(engine::Transform& from, const engine::Template* holderTextPref,
                                     std::shared_ptr<const engine::Sprite> icon, const std::string& text);

  /// Flies a copy of `resource` in an arc from `from` onto `target` (0.9 to 1.2 s), landing along
  /// `targetUp`. `callback` runs once, after the copy is destroyed on arrival; never if someone
  /// else destroyed it first. Without a template nothing flies and the callback runs at once, so
  /// a delivery is still counted.
  static void GiveResource(engine::Transform& from, const engine::Template* resource, const glm::vec3& target,
                           const glm::vec3& targetUp, std::function<void()> callback = {});
};
